// brindlewick-convert: the worker that turns pictures into icons for Brindlewick. The program
// starts a few and keeps them for a whole run; each is handed its pictures as open files over
// its standard input (a Unix socket) and answers with icons on its standard output, in the
// frames convert/WorkerFrames.h and convert/WorkerMessages.h describe.
//
//   brindlewick-convert            serve until standard input ends
//   brindlewick-convert --version  print the ImageMagick version it runs and end
#include "Limits.h"
#include "Magick.h"
#include "Serving.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <malloc.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
int printVersion() {
    std::printf("%s\n", MagickGetVersion(nullptr));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usageError(const char* argument) {
    std::fprintf(stderr,
                 "brindlewick-convert: unknown argument \"%s\"\n"
                 "usage: brindlewick-convert [--version]\n"
                 "Without arguments it converts the pictures Brindlewick sends on standard "
                 "input; it is not meant to be started by hand.\n",
                 argument);
    return kUsageError;
}

// A worker never outlives the program: the kernel ends it when its parent goes. The parent may
// have gone before the request was made, which shows as a new parent, and then there is no one
// to work for. (A parent that is process 1 is no sign of that: the program itself may be the
// first process of a container. And an orphan that slips through still ends: its input ends
// with the program.)
bool parentHasGone() {
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return ::getppid() != parent;
}

// One picture follows another, most of them of much the same size: the memory one frees is
// kept for the next, rather than handed back to the system and faulted in afresh each time.
void keepFreedMemoryForTheNextPicture() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20); // the most glibc takes from the heap
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
}
} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return printVersion();
    if (argc != 1)
        return usageError(argv[1]);
    if (parentHasGone())
        return kEndedCleanly;
    // A program that has gone shows as a failed write, which ends the worker like the end of
    // its input does.
    std::signal(SIGPIPE, SIG_IGN);

    keepFreedMemoryForTheNextPicture();
    MagickWandGenesis();
    setResourceLimits();
    answerEvenWhenGivingUp(STDOUT_FILENO);
    const int status = serve(STDIN_FILENO, STDOUT_FILENO);
    MagickWandTerminus();
    return status;
}
