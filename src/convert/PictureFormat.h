#pragma once

// What a picture is, told by its first bytes alone: the program asks before it sends a picture
// and the worker asks again before a decoder sees it. Shared by both, so standard library only.

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace worker {

// True when the ISO base media file (HEIF, AVIF, MP4, ...) names the brand in its leading
// "ftyp" box: as its major brand or among its compatible ones.
inline bool namesBrand(const char* bytes, std::size_t size, const char* brand) {
    if (size < 16 || std::memcmp(bytes + 4, "ftyp", 4) != 0)
        return false;
    std::size_t boxSize = 0;
    for (int k = 0; k < 4; ++k)
        boxSize = (boxSize << 8) | static_cast<unsigned char>(bytes[k]);
    boxSize = std::min(boxSize, size);
    if (std::memcmp(bytes + 8, brand, 4) == 0)
        return true;
    // After the major brand comes a minor version, then the compatible brands.
    for (std::size_t at = 16; at + 4 <= boxSize; at += 4)
        if (std::memcmp(bytes + at, brand, 4) == 0)
            return true;
    return false;
}

// The coder for a picture, told by its first bytes; nullptr when it is none Brindlewick reads.
inline const char* coderFor(const char* bytes, std::size_t size) {
    auto startsWith = [&](const char* magic, std::size_t length, std::size_t at = 0) {
        return size >= at + length && std::memcmp(bytes + at, magic, length) == 0;
    };
    if (startsWith("\xFF\xD8\xFF", 3))
        return "JPEG";
    if (startsWith("\x89PNG\r\n\x1A\n", 8))
        return "PNG";
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6))
        return "GIF";
    // A bitmap's two letters are too common to stand alone: a file that begins with them is a
    // bitmap once its header is there, and nothing else before.
    if (startsWith("BM", 2))
        return size >= 26 ? "BMP" : nullptr;
    if (startsWith("II*\0", 4) || startsWith("MM\0*", 4))
        return "TIFF";
    if (startsWith("RIFF", 4) && startsWith("WEBP", 4, 8))
        return "WEBP";
    // A HEIF file names what its pictures are coded in: AV1 (AVIF), else HEVC, which phones
    // write. A file that is only a movie names neither.
    for (const char* brand : {"avif", "avis"})
        if (namesBrand(bytes, size, brand))
            return "AVIF";
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"})
        if (namesBrand(bytes, size, brand))
            return "HEIC";
    return nullptr;
}

} // namespace worker
