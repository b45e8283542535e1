/*
 * Reads the EXIF orientation out of raw PNG or TIFF bytes without any imaging library.
 * pngExifOrientation walks a PNG's chunks from the signature up to the first eXIf chunk and hands
 * that chunk's data to exifOrientation. exifOrientation parses the TIFF header, the first IFD and
 * its entries. Every multi-byte TIFF read goes through TiffReader's bounds check, so a short or
 * inconsistent block yields nothing instead of a read past the end.
 */
#include "PngOrientation.h"

#include <cstddef>
#include <cstdint>

namespace {
constexpr std::string_view kSignature("\x89PNG\r\n\x1A\n", 8);
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// A TIFF's numbers, in the byte order its header chose ("II" little, "MM" big). Every read
// is checked against the bytes' end: the chunk is whatever the file says.
class TiffReader {
public:
    TiffReader(std::string_view bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}

    // The check is split so that at + size cannot overflow. Callers ask for 2 or 4 bytes, which
    // fit the 32-bit result. Big-endian takes the bytes first to last, little-endian last to
    // first.
    std::optional<std::uint32_t> number(std::size_t at, std::size_t size) const {
        if (at > m_bytes.size() || size > m_bytes.size() - at)
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < size; ++k) {
            const auto byte = std::uint8_t(m_bytes[at + (m_bigEndian ? k : size - 1 - k)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    std::string_view m_bytes;
    bool m_bigEndian;
};

// Unchecked: the caller's loop guarantees at least twelve bytes remain from at.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
        value = (value << 8) | std::uint8_t(bytes[at + k]);
    return value;
}

} // namespace

std::optional<int> exifOrientation(std::string_view tiff) {
    if (tiff.size() < 8)
        return std::nullopt;
    const std::string_view order = tiff.substr(0, 2);
    if (order != "II" && order != "MM")
        return std::nullopt;
    const TiffReader read(tiff, order == "MM");
    const auto magic = read.number(2, 2);
    const auto ifd = read.number(4, 4);
    if (!magic || *magic != 42 || !ifd)
        return std::nullopt;
    // The IFD offset comes from the file itself, so an offset past the end makes this read fail
    // and gives nothing.
    const auto count = read.number(*ifd, 2);
    if (!count)
        return std::nullopt;
    for (std::uint32_t k = 0; k < *count; ++k) {
        // Entries are 12 bytes each after the 2-byte count. An IFD at offset 8 has entry 3 at 8 +
        // 2 + 36 = 46.
        const std::size_t entry = std::size_t(*ifd) + 2 + 12 * std::size_t(k);
        const auto tag = read.number(entry, 2);
        if (!tag)
            return std::nullopt;
        if (*tag != kOrientationTag)
            continue;
        const auto type = read.number(entry + 2, 2);
        const auto values = read.number(entry + 4, 4);
        // One SHORT, which sits in the first two bytes of the entry's value.
        const auto value = read.number(entry + 8, 2);
        // Only the first orientation tag is read. A wrong type, a count other than one, or a value
        // outside 1 to 8 gives nothing instead of searching on.
        if (!type || *type != kShortType || !values || *values != 1 || !value || *value < 1 ||
            *value > 8)
            return std::nullopt;
        return int(*value);
    }
    return std::nullopt;
}

std::optional<int> pngExifOrientation(std::string_view png) {
    if (png.substr(0, kSignature.size()) != kSignature)
        return std::nullopt;
    // Each chunk: its data's length, its type, the data, a CRC.
    std::size_t at = kSignature.size();
    // Twelve bytes is an empty chunk's length, type and CRC. Each step adds only a checked chunk,
    // so at never passes png.size() and the subtraction cannot wrap.
    while (png.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        // An eXIf chunk after the pixels is not looked at. The length test keeps the chunk's data
        // and CRC inside the bytes.
        if (type == "IDAT" || type == "IEND" || length > png.size() - at - 12)
            return std::nullopt;
        if (type == "eXIf")
            return exifOrientation(png.substr(at + 8, length));
        at += 12 + std::size_t(length);
    }
    return std::nullopt;
}
