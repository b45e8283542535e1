// The size a picture's header claims, read by the worker before any decoder sees the bytes. The
// first byte chooses the coder the header is read as, the rest is the picture. Properties: it
// reads nothing outside the bytes (the sanitizers watch), and it answers the same for the same
// bytes.

#include "FuzzCheck.h"

#include "HeaderSize.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const char* const coders[] = {"JPEG", "PNG", "GIF", "BMP", "WEBP", "TIFF", "HEIC"};
    const std::string coder = coders[data[0] % (sizeof coders / sizeof *coders)];
    // A copy of exactly the picture's length, so that a read past its end is one ASan sees.
    const std::string picture(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto first = claimedSize(coder, picture);
    const auto second = claimedSize(coder, picture);
    fuzzCheck(first.has_value() == second.has_value() &&
                  (!first || (first->width == second->width && first->height == second->height)),
              "the same bytes claim the same size");
    return 0;
}
