// brindlewick: starts the program. This part links no Qt. For a conversion it starts the first
// converter worker at once, so that ImageMagick loads in the worker while Qt loads here; then it
// loads the program itself, brindlewick-program.so (app/ProgramModule.h), and hands it the
// worker.
#include "app/ProgramModule.h"
#include "convert/WorkerSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// Only the C library is used here (no std::string, no exceptions), so that this part loads in
// no time: it is on the way to the first worker's start.
namespace {
constexpr char kWorkerName[] = "brindlewick-convert";
constexpr char kInstalledFolder[] = "/../libexec/brindlewick/";

// The folder the program's own file is in, also when started through a link (the system gives
// the file's own path); false when it cannot be told.
bool programFolder(char (&folder)[PATH_MAX]) {
    const ssize_t length = ::readlink("/proc/self/exe", folder, sizeof folder);
    if (length <= 0 || std::size_t(length) >= sizeof folder)
        return false; // none, or cut short
    folder[length] = '\0';
    char* slash = std::strrchr(folder, '/');
    if (!slash)
        return false;
    *slash = '\0';
    return true;
}

// A file of the program's: beside it in a build, in ../libexec/brindlewick when installed.
bool findHelperFile(const char* folder, const char* name, char (&path)[PATH_MAX]) {
    for (const char* between : {"/", kInstalledFolder}) {
        const int length = std::snprintf(path, sizeof path, "%s%s%s", folder, between, name);
        struct stat about {};
        if (length > 0 && std::size_t(length) < sizeof path && ::stat(path, &about) == 0 &&
            S_ISREG(about.st_mode))
            return true;
    }
    return false;
}

// Descriptors 0, 1 and 2 are open before the program opens anything, so that no file, pipe or
// socket of its own takes their place and receives what is meant for the terminal. One that was
// closed is held on /dev/null, read-only: reading it gives nothing, and writing to it fails as
// writing to a closed descriptor does, which the program reports as it does a full disk.
void holdStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) // only when fd was taken meanwhile: leave it
                ::close(held);
        }
}

// A conversion writes where it was told: a reader that goes away or a file-size limit makes a
// write fail with a reason (EPIPE, EFBIG) that the program reports, instead of ending it
// without a word. The window writes icons only, and keeps SIGPIPE as it is for what it starts
// (a file manager); workers start with every signal at its default again.
void reportInsteadOfDying(bool converting) {
    if (converting)
        std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// Qt and its libraries need a few dozen descriptors before the program opens any of its own,
// and fail without a word, or abort, when they run out; each worker takes four more. A low
// limit is raised as far as the system lets; below what the program needs, it says so.
constexpr rlim_t kDescriptorsNeeded = 64;
bool enoughDescriptors() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kDescriptorsNeeded)
        return true;
    limit.rlim_cur = limit.rlim_max < kDescriptorsNeeded ? limit.rlim_max : kDescriptorsNeeded;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= kDescriptorsNeeded)
        return true;
    std::fprintf(stderr,
                 "brindlewick: the program cannot start: it may open only %llu files at once "
                 "and needs %llu (see ulimit -n)\n",
                 static_cast<unsigned long long>(limit.rlim_cur),
                 static_cast<unsigned long long>(kDescriptorsNeeded));
    return false;
}

// The command line asks for a conversion (an option before any "--").
bool convertsPictures(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (std::strcmp(argv[i], "--convert") == 0)
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    holdStandardDescriptors();
    const bool converting = convertsPictures(argc, argv);
    reportInsteadOfDying(converting);
    if (!enoughDescriptors())
        return 1;
    char folder[PATH_MAX];
    const bool located = programFolder(folder);
    // Only to get ahead: the program starts its workers itself, and says why when it cannot.
    SpawnedWorker worker;
    char path[PATH_MAX];
    if (located && converting && findHelperFile(folder, kWorkerName, path))
        spawnWorker(path, worker);

    const char* why = nullptr;
    if (located && findHelperFile(folder, kProgramModuleName, path)) {
        // Loaded for good: the program's objects live in it until the process ends.
        void* loaded = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL);
        const auto programMain =
            loaded ? reinterpret_cast<ProgramMain>(::dlsym(loaded, kProgramMainSymbol)) : nullptr;
        if (programMain)
            return programMain(argc, argv, &worker);
        why = ::dlerror();
        if (!why)
            why = "it has no entry point";
    }
    discardWorker(worker);
    if (why)
        std::fprintf(stderr, "brindlewick: the program cannot start: %s\n", why);
    else
        std::fprintf(stderr,
                     "brindlewick: the program cannot start: %s is neither beside the program "
                     "nor in ../libexec/brindlewick\n",
                     kProgramModuleName);
    return 1;
}
