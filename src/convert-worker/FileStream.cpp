#include "FileStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Large enough that a row-by-row decoder makes few system calls, small beside any picture.
constexpr std::size_t kBufferBytes = 1u << 20;
// The first read only has to tell the format and its header: most pictures are not read on
// from here (they are too small to shrink), so it costs them no more than this.
constexpr std::size_t kFirstReadBytes = 64u << 10;
} // namespace

FileStream::FileStream(int fd) : m_fd(fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        m_size = std::uint64_t(info.st_size);
}

bool FileStream::seek(std::uint64_t offset) {
    m_offset = offset;
    return true;
}

std::size_t FileStream::read(void* into, std::size_t size) {
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        const bool buffered = m_offset >= m_bufferAt && m_offset < m_bufferAt + m_buffer.size();
        if (!buffered) {
            m_buffer.resize(m_reads++ == 0 ? kFirstReadBytes : kBufferBytes);
            ssize_t got = -1;
            do
                got = ::pread(m_fd, m_buffer.data(), m_buffer.size(), off_t(m_offset));
            while (got < 0 && errno == EINTR);
            if (got < 0) {
                m_problem = std::strerror(errno);
                m_buffer.clear();
                return done;
            }
            m_buffer.resize(std::size_t(got));
            m_bufferAt = m_offset;
            if (got == 0)
                return done; // the end of the file
        }
        const std::size_t from = std::size_t(m_offset - m_bufferAt);
        const std::size_t take = std::min(size - done, m_buffer.size() - from);
        std::memcpy(out + done, m_buffer.data() + from, take);
        done += take;
        m_offset += take;
    }
    return done;
}
