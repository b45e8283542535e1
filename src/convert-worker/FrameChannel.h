#pragma once

#include "convert/WorkerFrames.h"

#include <sys/types.h>

#include <deque>
#include <memory>
#include <string>

// Whole frames from a file descriptor, read as they come (reads block until bytes arrive). When
// the descriptor is a Unix socket, the open files sent along with the bytes are taken too, in
// the order they came, for the File frames that name them.
class FrameInput {
public:
    enum class Status {
        Frame,    // the next frame
        Ended,    // the input ended between two frames
        CutShort, // the input ended inside a frame
        Broken,   // it held something that is not a frame
    };

    explicit FrameInput(int fd);
    ~FrameInput();
    FrameInput(const FrameInput&) = delete;
    FrameInput& operator=(const FrameInput&) = delete;

    Status next(worker::Frame& frame);
    // The oldest open file that came and was not taken yet, now the caller's to close; -1 when
    // none came. A file comes no later than the bytes sent with it, so a File frame's is here.
    int takeFile();

private:
    // Reads what is there, keeping any files that came with it; what read() gives, or
    // kTooManyFiles when more files came than any conversation sends.
    ssize_t receive();
    static constexpr ssize_t kTooManyFiles = -2;

    int m_fd;
    bool m_isSocket = false;
    worker::FrameReader m_reader;
    std::unique_ptr<char[]> m_buffer;
    std::deque<int> m_files;
};

// Writes every byte, through interrupted and short writes. False when that is impossible, most
// often because the reader has gone (EPIPE, with SIGPIPE ignored).
bool writeFully(int fd, const std::string& bytes);
