// A child for the runner tests:
//   runner_child exit N              ends with status N
//   runner_child say TEXT N          writes TEXT to standard error, ends with status N
//   runner_child gate FILE DONE      waits until FILE exists, then writes DONE and ends with 0
//   runner_child crash               ends through SIGKILL
//   runner_child echo                copies standard input to standard output
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include <sys/stat.h>

static bool exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "exit") == 0)
        return std::atoi(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "say") == 0) {
        std::fputs(argv[2], stderr);
        return std::atoi(argv[3]);
    }
    if (argc >= 4 && std::strcmp(argv[1], "gate") == 0) {
        while (!exists(argv[2]))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ofstream(argv[3]) << "done\n";
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "echo") == 0) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
            std::fwrite(buffer, 1, n, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "crash") == 0)
        std::raise(SIGKILL);
    std::fputs("runner_child: unknown request\n", stderr);
    return 2;
}
