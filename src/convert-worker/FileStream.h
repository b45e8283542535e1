#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// An open picture file read from its start, through a buffer, without ever holding it whole:
// the decoders that read a large picture row by row take their bytes from here. Reads go by
// pread, so the file's own offset (which the program shares) does not matter.
class FileStream {
public:
    explicit FileStream(int fd);

    // Up to `size` bytes from the current place on; fewer only at the end of the file or on an
    // error (then problem() says which).
    std::size_t read(void* into, std::size_t size);
    bool seek(std::uint64_t offset);
    std::uint64_t offset() const { return m_offset; }
    std::uint64_t size() const { return m_size; }
    const std::string& problem() const { return m_problem; }
    int fd() const { return m_fd; }

private:
    int m_fd;
    std::uint64_t m_size = 0;
    std::uint64_t m_offset = 0;
    std::string m_buffer;
    std::uint64_t m_bufferAt = 0; // the file offset of m_buffer's first byte
    int m_reads = 0;
    std::string m_problem;
};
