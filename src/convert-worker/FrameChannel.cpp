#include "FrameChannel.h"

#include <cerrno>

#include <unistd.h>

namespace {
// One chunk as the program sends it, with its header, in a single read when the pipe has it.
constexpr std::size_t kReadSize = worker::kChunkSize + worker::kHeaderSize;
} // namespace

FrameInput::FrameInput(int fd) : m_fd(fd), m_buffer(kReadSize) {}

FrameInput::Status FrameInput::next(worker::Frame& frame) {
    for (;;) {
        switch (m_reader.next(frame)) {
        case worker::FrameReader::Status::Frame:
            return Status::Frame;
        case worker::FrameReader::Status::Broken:
            return Status::Broken;
        case worker::FrameReader::Status::NeedMore:
            break;
        }
        const ssize_t got = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // A read error ends the input as surely as its end does: nothing more will come.
        if (got <= 0)
            return m_reader.pending() == 0 ? Status::Ended : Status::CutShort;
        m_reader.append(m_buffer.data(), std::size_t(got));
    }
}

bool writeFully(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}
