// brindlewick: starts the program. This part links no Qt. For a conversion it starts the first
// converter worker at once, so that ImageMagick loads in the worker while Qt loads here; then it
// loads the program itself, brindlewick-program.so (app/ProgramModule.h), and hands it the
// worker.
#include "app/ProgramModule.h"
#include "convert/WorkerSpawn.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kWorkerName[] = "brindlewick-convert";

// The folder the program's own file is in, also when started through a link.
std::string programFolder() {
    char resolved[PATH_MAX];
    if (!::realpath("/proc/self/exe", resolved))
        return {};
    std::string path(resolved);
    return path.substr(0, path.rfind('/'));
}

// A file of the program's: beside it in a build, in ../libexec/brindlewick when installed.
std::string helperFile(const std::string& folder, const char* name) {
    if (folder.empty())
        return {};
    for (const std::string& candidate :
         {folder + '/' + name, folder + "/../libexec/brindlewick/" + name}) {
        struct stat about {};
        if (::stat(candidate.c_str(), &about) == 0 && S_ISREG(about.st_mode))
            return candidate;
    }
    return {};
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
    const std::string folder = programFolder();
    // Only to get ahead: the program starts its workers itself, and says why when it cannot.
    SpawnedWorker worker;
    if (convertsPictures(argc, argv)) {
        const std::string program = helperFile(folder, kWorkerName);
        if (!program.empty() && ::access(program.c_str(), X_OK) == 0)
            spawnWorker(program.c_str(), worker);
    }

    const std::string module = helperFile(folder, kProgramModuleName);
    std::string why = std::string(kProgramModuleName) +
                      " is neither beside the program nor in ../libexec/brindlewick";
    if (!module.empty()) {
        // Loaded for good: the program's objects live in it until the process ends.
        void* loaded = ::dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
        const auto programMain =
            loaded ? reinterpret_cast<ProgramMain>(::dlsym(loaded, kProgramMainSymbol)) : nullptr;
        if (programMain)
            return programMain(argc, argv, &worker);
        const char* error = ::dlerror();
        why = error ? error : "it has no entry point";
    }
    discardWorker(worker);
    std::fprintf(stderr, "brindlewick: the program cannot start: %s\n", why.c_str());
    return 1;
}
