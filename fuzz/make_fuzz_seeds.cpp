// Writes each fuzz target's seed corpus under the folder it is given, one folder per target, at
// build time: a few inputs that reach every branch worth starting from, made with the same
// encoders the program uses, so that no binary seed is kept in the sources.

#include "convert/WorkerMessages.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {
using Corpus = std::vector<std::string>;

// std::string from a bare const char* stops at the first NUL, so the size is passed to keep every
// byte of literals like the PNG signature or the zero-padded headers below, which embed \0.
std::string bytes(const char* text, std::size_t size) {
    return std::string(text, size);
}

// Lowest byte first, `size` bytes, higher bits dropped: littleEndian(0x1234, 2) gives 0x34 0x12,
// and littleEndian(0x1234, 1) gives only 0x34.
std::string littleEndian(unsigned value, int size) {
    std::string out;
    for (int k = 0; k < size; ++k)
        out.push_back(char((value >> (8 * k)) & 0xFF));
    return out;
}

// Highest byte first: bigEndian(0x1234, 2) gives 0x12 0x34; used for the PNG fields and the
// big-endian TIFF below.
std::string bigEndian(unsigned value, int size) {
    std::string out;
    for (int k = size - 1; k >= 0; --k)
        out.push_back(char((value >> (8 * k)) & 0xFF));
    return out;
}

// A message's payload, without its frame's header.
std::string payloadOf(const std::string& frame) {
    // For targets that build the frame from the bytes themselves (worker_request,
    // program_answers), so their seeds must be payloads alone; substr throws std::out_of_range on
    // a frame shorter than kHeaderSize.
    return frame.substr(worker::kHeaderSize);
}

// With several, two entries (64 and 16) and a transparent background; without, one entry whose
// extent is 0, so both a one-entry and a two-entry request are seeded.
worker::Request sampleRequest(bool several) {
    worker::Request request;
    request.coder = "JPEG";
    request.hintWidth = 128;
    request.hintHeight = 96;
    request.transparentBackground = several;
    request.entries.push_back({"64x64", several ? 64u : 0u});
    if (several)
        request.entries.push_back({"16x16", 16});
    return request;
}

// A Windows icon of `count` pictures of `pictureSize` bytes each, all within the bytes unless
// the last one is made to reach past them.
std::string icon(unsigned count, unsigned pictureSize, bool lastReachesPast = false) {
    // Six header bytes: two zero bytes, 1, then the picture count; the directory follows at offset
    // 6, 16 bytes per entry, and the pictures' bytes follow the directory.
    std::string out = littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(count, 2);
    // The first picture starts right after the directory: with count 3 and 24-byte pictures, at 6
    // + 48 = 54, then 78 and 102, and the icon is 126 bytes long.
    unsigned offset = 6 + 16 * count;
    for (unsigned k = 0; k < count; ++k) {
        // Only the last entry's declared size grows by one; its offset and the bytes written do
        // not, so icon(2, 24, true) declares 24 bytes at 38 and 25 at 62, ending at 87 in an
        // 86-byte icon.
        const unsigned size = pictureSize + (lastReachesPast && k + 1 == count ? 1 : 0);
        out += std::string{char(16), char(16), 0, 0} + littleEndian(1, 2) + littleEndian(32, 2) +
               littleEndian(size, 4) + littleEndian(offset, 4);
        // Advanced by the real pictureSize, not size, so no offset moves and only the last
        // declared length is off.
        offset += pictureSize;
    }
    // The pictures are one run of 0x7F filler, count times pictureSize bytes, so icon(0, 0) is the
    // six-byte header alone.
    return out + std::string(std::size_t(count) * pictureSize, '\x7F');
}

// CRC-32 as PNG sums its chunks, which libpng checks on the ones it needs.
unsigned pngCrc(const std::string& typed) {
    // Bitwise, a byte at a time: 0u - (crc & 1u) is all ones when the low bit is set and zero
    // otherwise, so the constant is folded in only on a set bit; the register starts at all ones
    // and is inverted at the end.
    unsigned crc = 0xFFFFFFFFu;
    for (const char byte : typed) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A whole small PNG of a gradient: its rows zlib-stored, not compressed.
std::string pngPicture(unsigned width, unsigned height, int colourType, int depth,
                       bool interlaced) {
    // Channels by colour type: 0 gives 1, 2 gives 3, 4 gives 2, and anything else (6 among the
    // seeds) gives 4.
    const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
    const auto chunk = [](const char* type, const std::string& data) {
        // The sum covers the chunk's type and data but not its length, so the type is joined to
        // the data before summing.
        const std::string typed = type + data;
        return bigEndian(unsigned(data.size()), 4) + typed + bigEndian(pngCrc(typed), 4);
    };
    std::string rows;
    for (unsigned y = 0; y < height; ++y) {
        rows += '\0';
        // Each row is a zero filter byte, then width times channels times depth/8 bytes; depth/8
        // truncates, so a depth below 8 gives rows of the filter byte alone. pngPicture(12, 20, 0,
        // 16) makes 20 rows of 1 + 24 bytes, 500 in all.
        for (unsigned x = 0; x < width * unsigned(channels) * unsigned(depth / 8); ++x)
            rows += char((x * 7 + y * 13) & 0xFF);
    }
    // Adler-32 of the uncompressed rows, which zlib puts after its data: a starts at 1, b at 0,
    // both kept modulo 65521.
    unsigned a = 1;
    unsigned b = 0;
    for (const char byte : rows) {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    // One stored block, its length in two bytes with the ones' complement after it, so the rows
    // must stay under 65536 bytes; the largest seed, 33 wide with four channels, has 9 rows of
    // 133, 1197 bytes.
    const std::string zlib = bytes("\x78\x01\x01", 3) + littleEndian(unsigned(rows.size()), 2) +
                             littleEndian(~unsigned(rows.size()) & 0xFFFF, 2) + rows +
                             bigEndian((b << 16) | a, 4);
    // The 13 IHDR bytes: width and height, depth, colour type, two zero bytes, then 1 when
    // interlaced.
    const std::string header = bigEndian(width, 4) + bigEndian(height, 4) + char(depth) +
                               char(colourType) + std::string(2, '\0') + char(interlaced ? 1 : 0);
    return bytes("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", "");
}

// A whole small TIFF, little-endian, 8 bits a sample, uncompressed, in one strip; turned
// (orientation 6) when asked.
std::string tiffPicture(unsigned width, unsigned height, unsigned samples, bool turned) {
    // The count goes in the header and fixes where everything after the directory lies, so an
    // entry added below must be counted here too.
    const unsigned entries = turned ? 10 : 9;
    // Offset of the per-sample depths: 8 header bytes, the 2-byte count, 12 per entry, then the
    // 4-byte next-directory offset; with nine entries 8 + 2 + 108 + 4 = 122.
    const unsigned bitsAt = 8 + 2 + entries * 12 + 4;
    // One 2-byte depth per sample comes before the pixels: three samples and nine entries put them
    // at 128. The list is written for one sample too, so the layout holds either way.
    const unsigned pixelsAt = bitsAt + 2 * samples;
    // tiffPicture(16, 12, 3, false) has 576 pixel bytes, all in the one strip, whose
    // rows-per-strip is the full height.
    const unsigned pixelBytes = width * height * samples;
    const auto entry = [](unsigned tag, unsigned type, unsigned count, unsigned value) {
        return littleEndian(tag, 2) + littleEndian(type, 2) + littleEndian(count, 4) +
               littleEndian(value, 4);
    };
    // II marks little-endian; 42 follows, then the directory's offset 8, right after this header.
    std::string tiff = "II" + littleEndian(42, 2) + littleEndian(8, 4) + littleEndian(entries, 2);
    // Entries go in ascending tag order, as TIFF requires; the turned picture's entry 274 is
    // slotted between 273 and 277 to keep that order.
    tiff += entry(256, 4, 1, width) + entry(257, 4, 1, height);
    // One sample's depth fits in the entry itself; several point to the list written at bitsAt.
    tiff += samples == 1 ? entry(258, 3, 1, 8) : entry(258, 3, samples, bitsAt);
    tiff += entry(259, 3, 1, 1) + entry(262, 3, 1, samples == 1 ? 1 : 2);
    tiff += entry(273, 4, 1, pixelsAt);
    if (turned)
        tiff += entry(274, 3, 1, 6);
    tiff += entry(277, 3, 1, samples) + entry(278, 4, 1, height) + entry(279, 4, 1, pixelBytes);
    // A zero next-directory offset: the file has a single directory.
    tiff += littleEndian(0, 4);
    for (unsigned k = 0; k < samples; ++k)
        tiff += littleEndian(8, 2);
    for (unsigned k = 0; k < pixelBytes; ++k)
        tiff += char((k * 11) & 0xFF);
    return tiff;
}

std::map<std::string, Corpus> corpora() {
    using worker::encodeFields;
    using worker::encodeFrame;
    using worker::Kind;
    // Each key names the folder main writes that target's seeds to.
    std::map<std::string, Corpus> all;

    // A Request then a File frame in one stream, and four answers back to back (Hello, Icon,
    // Failure, Icon, the last with a warning), so the reader meets several kinds joined.
    const std::string conversation =
        worker::encodeRequest(sampleRequest(true)) + encodeFrame(Kind::File);
    const std::string answers = worker::encodeHello({"ImageMagick 6.9.11-60"}) +
                                worker::encodeIcon({icon(1, 40), ""}) +
                                worker::encodeFailure({worker::Reason::TooLarge, "40000 x 2"}) +
                                worker::encodeIcon({icon(1, 8), "Corrupt JPEG data"});
    // The frame reader's first byte chooses the size of the pieces the stream arrives in.
    all["frame_reader"] = {
        std::string(1, '\0') + conversation,
        "\x07" + answers,
        "\x01" + encodeFrame(Kind::File) + "XW" + bytes("R\0\0\0\0\0", 6),
        "\x03" + encodeFrame(Kind::Icon, "abc").substr(0, 9),
        "\x02" + bytes("BWI\0\xFF\xFF\xFF\xFF", 8),
        "\x05" + bytes("BWZ\0\0\0\0\0", 8),
        "\x04" + worker::encodeRequest(sampleRequest(false)) + encodeFrame(Kind::File),
    };

    // Payloads alone, as the target wraps them in a Request frame itself; the hand-built lists
    // give four fields with no entry, a geometry without its extent, an empty geometry with an
    // extent, and negative or large numbers.
    all["worker_request"] = {
        payloadOf(worker::encodeRequest(sampleRequest(false))),
        payloadOf(worker::encodeRequest(sampleRequest(true))),
        encodeFields({"PNG", "0", "0", "0"}),
        encodeFields({"PNG", "0", "0", "2"}),
        encodeFields({"GIF", "-1", "0", "1"}),
        encodeFields({"BMP", "0", "0", "1", "32x32"}),
        encodeFields({"TIFF", "1234567890", "0", "0"}),
        encodeFields({"WEBP", "0", "0", "1", "", "16"}),
        littleEndian(0xFFFFFFFF, 4) + "JPEG",
    };

    // The program_answers target reads its bytes both as each answer's payload and as a stream of
    // frames, so whole frames and bare payloads are both seeded; Reason(200) is a number cast to
    // the enum.
    all["program_answers"] = {
        answers,
        payloadOf(worker::encodeIcon({icon(2, 16), ""})),
        payloadOf(worker::encodeFailure({worker::Reason::Damaged, "Premature end of JPEG file"})),
        payloadOf(worker::encodeFailure({worker::Reason(200), ""})),
        encodeFields({"", "", ""}),
        littleEndian(10, 4) + "short",
    };

    // Starts of files: some whole, and pairs that share their first bytes but differ after them,
    // ending with a lone two-byte start.
    all["coder_for"] = {
        bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11),
        bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
        "GIF87a",
        "GIF89a\x01\0\x01\0",
        "BM" + std::string(24, '\0'),
        "BM short",
        bytes("II*\0\x08\0\0\0", 8),
        bytes("MM\0*\0\0\0\x08", 8),
        "RIFF" + littleEndian(100, 4) + "WEBPVP8 ",
        "RIFF" + littleEndian(100, 4) + "WAVE",
        bytes("\0\0\0\x18"
              "ftypheic\0\0\0\0mif1heic",
              24),
        bytes("\0\0\0\x1C"
              "ftypavif\0\0\0\0avifmif1miaf",
              28),
        "\xFF\xD8",
    };

    // Two well-formed icons, one whose last picture reaches a byte past the end, an empty one, one
    // whose header differs from icon()'s in its second field, one cut at 20 bytes inside its first
    // 16-byte entry, and a header claiming 0xFFFF pictures with no directory.
    all["icon_check"] = {
        icon(1, 40),
        icon(3, 24),
        icon(2, 24, true),
        icon(0, 0),
        littleEndian(0, 2) + littleEndian(2, 2) + littleEndian(1, 2) + std::string(56, '\0'),
        icon(1, 40).substr(0, 20),
        littleEndian(0, 2) + littleEndian(1, 2) + littleEndian(0xFFFF, 2),
    };

    // The first byte chooses the coder: 0 JPEG, 1 PNG, 2 GIF, 3 BMP, 4 WebP.
    all["header_size"] = {
        bytes("\0\xFF\xD8\xFF\xE0\0\x04JF\xFF\xC0\0\x0B\x08\0\x10\0\x20\x01\x01\x11\0", 22),
        bytes("\0\xFF\xD8\xFF\xC2\0\x0B\x08\xEA\x60\xEA\x60\x03", 13),
        "\x01" + bytes("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\x01\x86\xA0\0\x01\x86\xA0\x08\x02", 26),
        "\x02GIF89a" + littleEndian(0xFFFF, 2) + littleEndian(0xFFFF, 2) + bytes("\x80\0\0", 3) +
            std::string(6, '\0') + "\x21\xF9\x04" + std::string(4, '\0') + std::string(1, '\0') +
            "\x2C" + littleEndian(0, 4) + littleEndian(4, 2) + littleEndian(4, 2),
        "\x03"
        "BM" +
            std::string(12, '\0') + littleEndian(40, 4) + littleEndian(64, 4) +
            littleEndian(0xFFFFFFC0u, 4),
        "\x03"
        "BM" +
            std::string(12, '\0') + littleEndian(12, 4) + littleEndian(64, 2) + littleEndian(32, 2),
        "\x04RIFF" + littleEndian(100, 4) + "WEBPVP8 " + littleEndian(20, 4) +
            bytes("\0\0\0\x9D\x01\x2A\x40\0\x30\0", 10),
        "\x04RIFF" + littleEndian(100, 4) + "WEBPVP8L" + littleEndian(20, 4) + "\x2F" +
            littleEndian(0x3F00F, 4),
        "\x04RIFF" + littleEndian(100, 4) + "WEBPVP8X" + littleEndian(10, 4) + littleEndian(0, 4) +
            littleEndian(999, 3) + littleEndian(499, 3),
    };

    // A PNG's signature and IHDR, then an eXIf chunk of the TIFF bytes given, then IDAT. The
    // CRCs are left at zero: the reader does not check them.
    auto pngWithExif = [](const std::string& tiff) {
        const auto chunk = [](const char* type, const std::string& data) {
            return bigEndian(unsigned(data.size()), 4) + type + data + std::string(4, '\0');
        };
        // IHDR of a 4 x 4 picture, then the eXIf chunk before IDAT, whose data is one byte.
        return bytes("\x89PNG\r\n\x1A\n", 8) +
               chunk("IHDR", bigEndian(4, 4) + bigEndian(4, 4) + bytes("\x08\x02\0\0\0", 5)) +
               chunk("eXIf", tiff) + chunk("IDAT", "x");
    };
    // IFD0 with one entry: the orientation, a SHORT.
    const std::string bigTiff = "MM" + bigEndian(42, 2) + bigEndian(8, 4) + bigEndian(1, 2) +
                                bigEndian(0x112, 2) + bigEndian(3, 2) + bigEndian(1, 4) +
                                bigEndian(6, 2) + bigEndian(0, 2) + bigEndian(0, 4);
    // Little-endian directory of two entries, tag 0x100 with value 64 first, so the orientation is
    // found only as the second entry, with value 8, the top of the range the target accepts.
    const std::string littleTiff = "II" + littleEndian(42, 2) + littleEndian(8, 4) +
                                   littleEndian(2, 2) + littleEndian(0x100, 2) +
                                   littleEndian(3, 2) + littleEndian(1, 4) + littleEndian(64, 4) +
                                   littleEndian(0x112, 2) + littleEndian(3, 2) +
                                   littleEndian(1, 4) + littleEndian(8, 4) + littleEndian(0, 4);
    // Beside the two whole ones: the big-endian TIFF cut at 19 bytes, inside the orientation's
    // value; an 8-byte header whose directory offset 0xFFFFFFF0 lies far past it; and a chunk
    // claiming 0xFFFFFFFF bytes with nothing after its type.
    all["png_orientation"] = {
        pngWithExif(bigTiff),
        pngWithExif(littleTiff),
        pngWithExif(bigTiff.substr(0, 19)),
        pngWithExif("II" + littleEndian(42, 2) + littleEndian(0xFFFFFFF0u, 4)),
        bytes("\x89PNG\r\n\x1A\n", 8) + bigEndian(0xFFFFFFFFu, 4) + "eXIf",
    };

    // The target also reads each seed's bytes as UTF-16; these border the range 1 to 256 (0, 256,
    // 257), mix spaces, case and leading zeros, and leave a side empty.
    all["typed_size"] = {
        "32",
        " 64x48 ",
        "256",
        "257",
        "0",
        "1x1",
        "256x256",
        "x",
        "",
        "12x",
        "0012",
        "\xEF\xBC\x91\xEF\xBC\x92", // full-width digits
        "48\xC2\xA0",               // a no-break space after it
        "64X64",
        "64 x 48",
        "\t16\n",
    };

    // Valid UTF-8 paths first, then byte runs that are not valid UTF-8, each named by the text
    // after it.
    all["path_bytes"] = {
        "Pictures/holiday 2023/beach.jpg",
        "caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.png",
        "name\xFF\xFE.jpg",
        "\xED\xA0\x80 a surrogate",
        "\xF0\x9F\x98\x80\x80 after a four-byte character",
        "\xC0\xAF overlong",
        "\xF4\x90\x80\x80 above the last code point",
        "\xE2\x82",
        bytes("\x00\xD8\x80\xDC", 4), // as text: a high surrogate, then an escape
    };

    // Three names, each after a byte giving its length.
    auto triple = [](const std::string& a, const std::string& b, const std::string& c) {
        // The length is char(size), so each name must stay under 256 bytes; the longest here has
        // 21.
        return char(a.size()) + a + char(b.size()) + b + char(c.size()) + c;
    };
    // The PNGs start with 0x89, which the target takes as PNG, and the TIFFs with II, which go to
    // the TIFF decoder: colour types 2, 6, 0 and 4, one 16-bit and one flagged interlaced, and
    // TIFFs of three and of one sample, one turned.
    all["shrinking_decoders"] = {
        pngPicture(16, 16, 2, 8, false),  pngPicture(33, 9, 6, 8, false),
        pngPicture(12, 20, 0, 16, false), pngPicture(16, 16, 4, 8, true),
        tiffPicture(16, 12, 3, false),    tiffPicture(9, 30, 1, false),
        tiffPicture(16, 16, 3, true),
    };
    // Numbers meeting case and bytes: leading zeros, digits inside names, an 0xFF byte, UTF-8
    // umlauts, and two numbers over 1.8 x 10^19, beyond 64 bits.
    all["natural_order"] = {
        triple("a2", "A10", "b"), triple("IMG_9", "IMG_10", "img_010"),
        triple("01", "1", "001"), triple("x1y", "x01y", "x1z"),
        triple("a", "A", "\xFF"), triple("\xC3\x84pfel", "\xC3\xA4pfel", "Apfel"),
        triple("1a", "1", "1.5"), triple("99999999999999999999", "100000000000000000000", "9"),
    };
    // std::map keeps the targets sorted by name, the order main writes them in.
    return all;
}
} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the root folder; anything else exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    for (const auto& [target, seeds] : corpora()) {
        const std::filesystem::path folder = root / target;
        // Emptying the folder first keeps seeds from an earlier run with more of them from
        // lingering; these filesystem calls throw on failure, which ends the program.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            // Named seed-0, seed-1 and on in corpus order, written binary so no byte is
            // translated.
            std::ofstream out(folder / ("seed-" + std::to_string(k)), std::ios::binary);
            out.write(seeds[k].data(), std::streamsize(seeds[k].size()));
            // A failed open or write leaves the stream failed; the message names the folder and
            // the run exits with 1.
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", folder.c_str());
                return 1;
            }
        }
    }
    return 0;
}
