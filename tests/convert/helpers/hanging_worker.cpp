// Stands in for brindlewick-convert where a test needs a worker that never finishes: it says
// Hello as a real one does, then reads whatever frames come until its input ends, and answers
// none of them. It ends with status 0 at the end of its input (or when killed).
#include "FrameChannel.h"
#include "convert/WorkerMessages.h"

#include <cstring>
#include <string>

#include <unistd.h>

namespace {
const char kVersion[] = "ImageMagick 0.0.0 (hanging_worker, a test's stand-in)";
} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return writeFully(STDOUT_FILENO, std::string(kVersion) + "\n") ? 0 : 1;
    if (!writeFully(STDOUT_FILENO, worker::encodeHello({kVersion})))
        return 0;
    // Frames are taken apart and dropped, so that a long picture never piles up here.
    FrameInput input(STDIN_FILENO);
    worker::Frame frame;
    while (input.next(frame) == FrameInput::Status::Frame) {
    }
    return 0;
}
