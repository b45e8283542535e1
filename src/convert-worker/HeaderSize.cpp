#include "HeaderSize.h"

#include <algorithm>
#include <cstring>

namespace {
using Bytes = std::string_view;

std::uint32_t byteAt(Bytes b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
std::uint32_t bigEndian16(Bytes b, std::size_t at) {
    return (byteAt(b, at) << 8) | byteAt(b, at + 1);
}
std::uint32_t bigEndian32(Bytes b, std::size_t at) {
    return (bigEndian16(b, at) << 16) | bigEndian16(b, at + 2);
}
std::uint32_t littleEndian16(Bytes b, std::size_t at) {
    return byteAt(b, at) | (byteAt(b, at + 1) << 8);
}
std::uint32_t littleEndian24(Bytes b, std::size_t at) {
    return littleEndian16(b, at) | (byteAt(b, at + 2) << 16);
}
std::uint32_t littleEndian32(Bytes b, std::size_t at) {
    return littleEndian16(b, at) | (littleEndian16(b, at + 2) << 16);
}
bool has(Bytes b, std::size_t at, std::size_t length) {
    return at <= b.size() && b.size() - at >= length;
}

// Markers with a frame header: SOF0 to SOF15, but for DHT (C4), JPG (C8) and DAC (CC).
bool isFrameHeader(std::uint32_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the segments up to the first frame header: each marker is FF, any fill bytes FF, the
// marker's code, then a length that counts itself.
std::optional<ClaimedSize> jpegSize(Bytes b) {
    std::size_t at = 2; // after SOI
    while (has(b, at, 4)) {
        if (byteAt(b, at) != 0xFF)
            return std::nullopt;
        std::uint32_t marker = byteAt(b, at + 1);
        while (marker == 0xFF && has(b, at + 2, 1)) {
            ++at;
            marker = byteAt(b, at + 1);
        }
        at += 2;
        // Markers that stand alone: TEM and RST0 to RST7.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || marker == 0xDA || !has(b, at, 2))
            return std::nullopt; // the picture ends or its data begins before any frame
        const std::uint32_t length = bigEndian16(b, at);
        if (length < 2)
            return std::nullopt;
        if (isFrameHeader(marker))
            return has(b, at, 7) ? std::optional<ClaimedSize>(
                                       ClaimedSize{bigEndian16(b, at + 5), bigEndian16(b, at + 3)})
                                 : std::nullopt;
        at += length;
    }
    return std::nullopt;
}

// The signature, then the IHDR chunk: its length, "IHDR", width and height.
std::optional<ClaimedSize> pngSize(Bytes b) {
    if (!has(b, 8, 16) || b.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    return ClaimedSize{bigEndian32(b, 16), bigEndian32(b, 20)};
}

// The logical screen the frames are drawn on, and the first frame, which may stick out of it.
std::optional<ClaimedSize> gifSize(Bytes b) {
    if (!has(b, 6, 7))
        return std::nullopt;
    ClaimedSize size{littleEndian16(b, 6), littleEndian16(b, 8)};
    const std::uint32_t flags = byteAt(b, 10);
    std::size_t at = 13;
    if (flags & 0x80)
        at += std::size_t{3} * (std::size_t{2} << (flags & 0x07)); // the global colour table
    // Extensions (0x21, a label, then sub-blocks) until the first image descriptor (0x2C).
    while (has(b, at, 1) && byteAt(b, at) == 0x21) {
        at += 2;
        while (has(b, at, 1) && byteAt(b, at) != 0)
            at += 1 + byteAt(b, at);
        ++at;
    }
    if (has(b, at, 9) && byteAt(b, at) == 0x2C) {
        size.width = std::max<std::uint64_t>(size.width, std::uint64_t(littleEndian16(b, at + 1)) +
                                                             littleEndian16(b, at + 5));
        size.height = std::max<std::uint64_t>(
            size.height, std::uint64_t(littleEndian16(b, at + 3)) + littleEndian16(b, at + 7));
    }
    return size;
}

// The file header (14 bytes), then the info header: 16-bit sides in the old 12-byte one, signed
// 32-bit ones in every later one (a negative height is a picture stored top-down).
std::optional<ClaimedSize> bmpSize(Bytes b) {
    if (!has(b, 14, 12))
        return std::nullopt;
    const std::uint32_t headerSize = littleEndian32(b, 14);
    if (headerSize == 12)
        return ClaimedSize{littleEndian16(b, 18), littleEndian16(b, 20)};
    const auto width = static_cast<std::int32_t>(littleEndian32(b, 18));
    const auto height = static_cast<std::int32_t>(littleEndian32(b, 22));
    const auto magnitude = [](std::int32_t side) {
        return side < 0 ? std::uint64_t(-std::int64_t(side)) : std::uint64_t(side);
    };
    return ClaimedSize{magnitude(width), magnitude(height)};
}

// "RIFF", its size, "WEBP", then the first chunk: lossy VP8 (14-bit sides after the key frame's
// start code), lossless VP8L (14-bit sides less one, packed after its signature byte) or the
// extended VP8X (24-bit canvas sides less one).
std::optional<ClaimedSize> webpSize(Bytes b) {
    if (!has(b, 12, 8))
        return std::nullopt;
    if (b.compare(12, 4, "VP8 ") == 0 && has(b, 20, 10))
        return ClaimedSize{littleEndian16(b, 26) & 0x3FFF, littleEndian16(b, 28) & 0x3FFF};
    if (b.compare(12, 4, "VP8L") == 0 && has(b, 20, 5)) {
        const std::uint32_t bits = littleEndian32(b, 21);
        return ClaimedSize{(bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    if (b.compare(12, 4, "VP8X") == 0 && has(b, 20, 10))
        return ClaimedSize{littleEndian24(b, 24) + 1, littleEndian24(b, 27) + 1};
    return std::nullopt;
}
} // namespace

std::optional<ClaimedSize> claimedSize(const std::string& coder, std::string_view picture) {
    if (coder == "JPEG")
        return jpegSize(picture);
    if (coder == "PNG")
        return pngSize(picture);
    if (coder == "GIF")
        return gifSize(picture);
    if (coder == "BMP")
        return bmpSize(picture);
    if (coder == "WEBP")
        return webpSize(picture);
    return std::nullopt;
}
