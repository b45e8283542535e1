// The plain driver: feeds every file it is given (and every file of every folder it is given)
// to the fuzz target once, as libFuzzer would, so that the corpora are replayed by any compiler
// with no fuzzing runtime.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {
bool replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}
} // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    bool readAll = true;
    for (int k = 1; k < argc; ++k) {
        const std::filesystem::path given(argv[k]);
        if (!std::filesystem::is_directory(given)) {
            readAll = replay(given) && readAll;
            ++replayed;
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(given)) {
            if (!entry.is_regular_file())
                continue;
            readAll = replay(entry.path()) && readAll;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    // An empty corpus proves nothing: it means the seeds were never made.
    return readAll && replayed > 0 ? 0 : 1;
}
