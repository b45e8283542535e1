#include "IconContainer.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kLargestSide = 256;
constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
constexpr std::size_t kBitmapHeader = 40;
// Pixels whose alpha is below this are transparent to a renderer that draws with the mask.
constexpr unsigned char kHalfAlpha = 128;

void putU16(std::string& out, std::uint32_t value) {
    out.push_back(char(value & 0xff));
    out.push_back(char((value >> 8) & 0xff));
}

void putU32(std::string& out, std::uint32_t value) {
    putU16(out, value & 0xffff);
    putU16(out, value >> 16);
}

// A directory entry's side: one byte, where 0 stands for 256.
char sideByte(std::uint32_t side) {
    return char(side == kLargestSide ? 0 : side);
}

std::size_t maskRowBytes(std::uint32_t width) {
    return (std::size_t(width) + 31) / 32 * 4;
}

// BITMAPINFOHEADER, then the colours and the AND mask, both bottom-up. The header's height
// counts both halves, as icon bitmaps have always done.
std::string bitmapEntry(const IconImage& image) {
    const std::size_t colourBytes = std::size_t(image.width) * image.height * 4;
    const std::size_t maskBytes = maskRowBytes(image.width) * image.height;
    std::string out;
    out.reserve(kBitmapHeader + colourBytes + maskBytes);
    putU32(out, kBitmapHeader);
    putU32(out, image.width);
    putU32(out, image.height * 2);
    putU16(out, 1);  // planes
    putU16(out, 32); // bits per pixel
    putU32(out, 0);  // BI_RGB: not compressed
    putU32(out, std::uint32_t(colourBytes + maskBytes));
    putU32(out, 0); // pixels per metre, across
    putU32(out, 0); // and down: an icon has no resolution
    putU32(out, 0); // colours used: none, there is no palette
    putU32(out, 0); // colours important
    for (std::uint32_t row = image.height; row-- > 0;) {
        const char* rgba = image.rgba.data() + std::size_t(row) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x, rgba += 4) {
            out.push_back(rgba[2]);
            out.push_back(rgba[1]);
            out.push_back(rgba[0]);
            out.push_back(rgba[3]);
        }
    }
    for (std::uint32_t row = image.height; row-- > 0;) {
        const auto* alpha = reinterpret_cast<const unsigned char*>(image.rgba.data()) +
                            std::size_t(row) * image.width * 4 + 3;
        std::string bits(maskRowBytes(image.width), '\0');
        for (std::uint32_t x = 0; x < image.width; ++x)
            if (alpha[std::size_t(x) * 4] < kHalfAlpha)
                bits[x / 8] = char(bits[x / 8] | (0x80 >> (x % 8)));
        out += bits;
    }
    return out;
}

struct Entry {
    const IconImage* image;
    bool png;
    std::string bytes;
};
} // namespace

std::string iconFileBytes(const std::vector<IconImage>& images, const PngEncoder& encodePng) {
    std::vector<Entry> entries;
    for (const IconImage& image : images) {
        if (image.width == 0 || image.height == 0 || image.width > kLargestSide ||
            image.height > kLargestSide ||
            image.rgba.size() != std::size_t(image.width) * image.height * 4)
            return {};
        const bool jumbo =
            images.size() > 1 && image.width == kLargestSide && image.height == kLargestSide;
        Entry entry{&image, jumbo, jumbo ? encodePng(image) : bitmapEntry(image)};
        if (entry.bytes.empty())
            return {};
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        return {};
    std::stable_partition(entries.begin(), entries.end(),
                          [](const Entry& entry) { return entry.png; });

    std::string out;
    putU16(out, 0); // reserved
    putU16(out, 1); // an icon, not a cursor
    putU16(out, std::uint32_t(entries.size()));
    std::size_t offset = kDirectoryHeader + kDirectoryEntry * entries.size();
    for (const Entry& entry : entries) {
        out.push_back(sideByte(entry.image->width));
        out.push_back(sideByte(entry.image->height));
        out.push_back(0); // no palette
        out.push_back(0); // reserved
        putU16(out, 1);   // planes
        putU16(out, 32);  // bits per pixel
        putU32(out, std::uint32_t(entry.bytes.size()));
        putU32(out, std::uint32_t(offset));
        offset += entry.bytes.size();
    }
    for (const Entry& entry : entries)
        out += entry.bytes;
    return out;
}
