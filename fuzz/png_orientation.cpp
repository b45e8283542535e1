// The orientation a PNG's eXIf chunk gives, read by the worker from the picture's bytes before
// it turns the picture. Properties: it reads nothing outside the bytes (the sanitizers watch),
// it answers the same for the same bytes, and any answer is an orientation EXIF defines.

#include "FuzzCheck.h"

#include "PngOrientation.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the picture's length, so that a read past its end is one ASan sees.
    const std::string picture(reinterpret_cast<const char*>(data), size);
    const auto first = pngExifOrientation(picture);
    const auto second = pngExifOrientation(picture);
    fuzzCheck(first == second, "the same bytes give the same orientation");
    fuzzCheck(!first || (*first >= 1 && *first <= 8), "an orientation from 1 to 8");
    return 0;
}
