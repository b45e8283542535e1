#pragma once

#include "convert/WorkerFrames.h"

#include <string>
#include <vector>

// Whole frames from a file descriptor, read as they come (reads block until bytes arrive).
class FrameInput {
public:
    enum class Status {
        Frame,    // the next frame
        Ended,    // the input ended between two frames
        CutShort, // the input ended inside a frame
        Broken,   // it held something that is not a frame
    };

    explicit FrameInput(int fd);
    Status next(worker::Frame& frame);

private:
    int m_fd;
    worker::FrameReader m_reader;
    std::vector<char> m_buffer;
};

// Writes every byte, through interrupted and short writes. False when that is impossible, most
// often because the reader has gone (EPIPE, with SIGPIPE ignored).
bool writeFully(int fd, const std::string& bytes);
