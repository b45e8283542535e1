// Stands in for the converter where a test must control it:
//   - appends its arguments and the number of bytes it read on standard input, one line per
//     call, separated by tabs, to $FAKE_CONVERT_LOG;
//   - waits while $FAKE_CONVERT_GATE names a file that does not exist yet;
//   - writes a small but well-formed icon to standard output and ends with status 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/stat.h>

static bool exists(const char* path) {
    struct stat st {};
    return ::stat(path, &st) == 0;
}

int main(int argc, char* argv[]) {
    const std::string input((std::istreambuf_iterator<char>(std::cin)),
                            std::istreambuf_iterator<char>());
    if (const char* log = std::getenv("FAKE_CONVERT_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\t";
        out << input.size() << "\n";
    }
    if (const char* gate = std::getenv("FAKE_CONVERT_GATE"))
        while (*gate && !exists(gate))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // One 1 x 1 picture: the directory, then four bytes of payload.
    const unsigned char icon[] = {0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 32, 0,
                                  4, 0, 0, 0, 22, 0, 0, 0, 'i', 'c', 'o', 'n'};
    std::fwrite(icon, 1, sizeof icon, stdout);
    return 0;
}
