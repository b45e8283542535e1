// Stands in for brindlewick-convert where a test needs a worker that never finishes: it says
// Hello as a real one does, then reads whatever frames come until its input ends, and answers
// none of them. It ends with status 0 at the end of its input (or when killed).
#include "convert/WorkerProtocol.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {
const char kVersion[] = "ImageMagick 0.0.0 (hanging_worker, a test's stand-in)";

bool writeFully(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += std::size_t(wrote);
    }
    return true;
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return writeFully(std::string(kVersion) + "\n") ? 0 : 1;
    if (!writeFully(worker::encodeFrame(worker::Kind::Hello, worker::encodeFields({kVersion}))))
        return 0;
    worker::FrameReader reader;
    worker::Frame frame;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        reader.append(buffer, std::size_t(got));
        // Frames are taken apart and dropped, so that a long picture never piles up here.
        while (reader.next(frame) == worker::FrameReader::Status::Frame) {
        }
    }
}
