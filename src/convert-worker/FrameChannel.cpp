#include "FrameChannel.h"

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The program's frames are small (a Request, a File); a read this large takes in a sender's
// flood of anything else in few calls.
constexpr std::size_t kReadSize = (256u << 10) + worker::kHeaderSize;
// The program sends a worker at most the picture it converts and the next one; more files
// waiting than this is not the conversation.
constexpr std::size_t kMostFilesWaiting = 8;
constexpr std::size_t kMostFilesAtOnce = 4;

bool isSocket(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}
} // namespace

// The buffer is not cleared: its pages are only touched as reads fill them, and the program's
// small frames fill only its first.
FrameInput::FrameInput(int fd)
    : m_fd(fd), m_isSocket(isSocket(fd)), m_buffer(new char[kReadSize]) {}

FrameInput::~FrameInput() {
    for (const int file : m_files)
        ::close(file);
}

int FrameInput::takeFile() {
    if (m_files.empty())
        return -1;
    const int file = m_files.front();
    m_files.pop_front();
    return file;
}

ssize_t FrameInput::receive() {
    if (!m_isSocket)
        return ::read(m_fd, m_buffer.get(), kReadSize);
    iovec bytes{m_buffer.get(), kReadSize};
    alignas(cmsghdr) char control[CMSG_SPACE(kMostFilesAtOnce * sizeof(int))];
    msghdr message{};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(m_fd, &message, MSG_CMSG_CLOEXEC);
    if (got < 0)
        return got;
    bool tooMany = (message.msg_flags & MSG_CTRUNC) != 0;
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
            continue;
        const std::size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t k = 0; k < count; ++k) {
            int file = -1;
            std::memcpy(&file, CMSG_DATA(part) + k * sizeof(int), sizeof file);
            if (m_files.size() < kMostFilesWaiting)
                m_files.push_back(file);
            else {
                ::close(file);
                tooMany = true;
            }
        }
    }
    if (tooMany) {
        errno = EMFILE;
        return kTooManyFiles;
    }
    return got;
}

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
        const ssize_t got = receive();
        if (got == -1 && errno == EINTR)
            continue;
        if (got == kTooManyFiles)
            return Status::Broken;
        // A read error ends the input as surely as its end does: nothing more will come.
        if (got <= 0)
            return m_reader.pending() == 0 ? Status::Ended : Status::CutShort;
        m_reader.append(m_buffer.get(), std::size_t(got));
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
