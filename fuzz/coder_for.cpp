// Format recognition by a picture's first bytes. Properties: the answer is one of the coders
// the worker knows, and it rests on the first bytes alone, so more bytes after them never
// change it.

#include "FuzzCheck.h"

#include "convert/PictureFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const char* coder = worker::coderFor(bytes.data(), bytes.size());
    if (!coder)
        return 0;
    fuzzCheck(std::strlen(coder) > 0 && std::strlen(coder) < 16, "a coder is a short name");
    const std::string longer = bytes + std::string(64, '\xFF');
    const char* again = worker::coderFor(longer.data(), longer.size());
    fuzzCheck(again && std::strcmp(again, coder) == 0, "the first bytes alone decide");
    return 0;
}
