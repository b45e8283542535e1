// Stands in for the converter where a test must control it:
//   - appends its arguments, one line per call, separated by tabs, to $FAKE_CONVERT_LOG;
//   - waits while $FAKE_CONVERT_GATE names a file that does not exist yet;
//   - writes a few bytes to its last argument (the icon) and ends with status 0.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sys/stat.h>

static bool exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

int main(int argc, char* argv[]) {
    if (const char* log = std::getenv("FAKE_CONVERT_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << (i > 1 ? "\t" : "") << argv[i];
        out << "\n";
    }
    if (const char* gate = std::getenv("FAKE_CONVERT_GATE"))
        while (*gate && !exists(gate))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (argc > 1)
        std::ofstream(argv[argc - 1], std::ios::binary) << "icon";
    return 0;
}
