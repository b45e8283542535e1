#pragma once

// What the program and its converter workers say to each other over the worker's standard input
// and output. Both sides include this header and nothing else of each other, so it uses only the
// C++ standard library.
//
// Every frame is an 8-byte header, then its payload:
//   "BW", the frame's kind (one byte), a zero byte, the payload's length (4 bytes, little-endian)
// A structured payload is a row of fields, each its length (4 bytes, little-endian) and its bytes.
//
// A conversion: the program sends Request, then the picture's bytes in Chunk frames, then End;
// the worker answers with Icon or Failure. A worker says Hello once, as it starts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace worker {

constexpr std::size_t kHeaderSize = 8;
// No frame is larger: pictures travel in chunks, and an icon is far smaller.
constexpr std::uint32_t kLargestPayload = 64u << 20;
// The most picture bytes one conversion takes, whatever the chunks add up to.
constexpr std::uint64_t kLargestPicture = 256ull << 20;
// The chunk size the program sends the picture in.
constexpr std::size_t kChunkSize = 256u << 10;

enum class Kind : std::uint8_t {
    Hello = 'H',   // worker: fields: the library's version
    Request = 'R', // program: see Request
    Chunk = 'C',   // program: the next bytes of the picture, raw
    End = 'E',     // program: the picture is complete (no payload)
    Icon = 'I',    // worker: fields: the icon's bytes, a warning (empty for none)
    Failure = 'F', // worker: fields: a Reason (as one byte), the library's own words
};

// Why a picture could not be converted, in words the program turns into the user's language.
enum class Reason : std::uint8_t {
    NotAPicture = 1, // not a format the worker is allowed to read, whatever its name says
    TooLarge = 2,    // its dimensions exceed the limit; the words say "W x H"
    Damaged = 3,     // the decoder gave up on it
    OutOfMemory = 4, // a resource limit was reached while converting it
    Failed = 5,      // anything else the library refused
    BadRequest = 6,  // the program sent something the worker cannot read
    // Refused for its size by the library's limits (the system's policy, a decoder's own) before
    // its header told the size; the words are the library's own
    TooLargeForLimits = 7,
};

// One conversion: how the picture is read and what the icon holds.
struct Request {
    // The only coder the picture is read with ("JPEG", "PNG", ...): the program fills it in from
    // the picture's first bytes (coderFor), and the worker checks them again.
    std::string coder;
    std::uint32_t hintWidth = 0;        // the JPEG decoder may scale down to this while decoding
    std::uint32_t hintHeight = 0;       // ("jpeg:size"); 0 x 0 for no hint; other coders ignore it
    bool transparentBackground = false; // margins added by an extent are transparent
    // One picture of the icon: the source resized as "-resize geometry" does, then centred on
    // an extent x extent square when extent is not 0.
    struct Entry {
        std::string geometry;
        std::uint32_t extent = 0;
        bool operator==(const Entry& other) const {
            return geometry == other.geometry && extent == other.extent;
        }
    };
    std::vector<Entry> entries; // none: the picture as it is

    bool operator==(const Request& other) const {
        return coder == other.coder && hintWidth == other.hintWidth &&
               hintHeight == other.hintHeight &&
               transparentBackground == other.transparentBackground && entries == other.entries;
    }
};

struct Frame {
    Kind kind = Kind::End;
    std::string payload;
};

// --- little-endian numbers ---------------------------------------------------------------

inline void putNumber(std::string& out, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

inline std::uint32_t numberAt(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + std::size_t(k)]);
    return value;
}

// --- frames ------------------------------------------------------------------------------

inline std::string encodeFrame(Kind kind, const std::string& payload = {}) {
    std::string out;
    out.reserve(kHeaderSize + payload.size());
    out += "BW";
    out.push_back(static_cast<char>(kind));
    out.push_back('\0');
    putNumber(out, static_cast<std::uint32_t>(payload.size()));
    out += payload;
    return out;
}

inline bool isKnownKind(std::uint8_t kind) {
    switch (static_cast<Kind>(kind)) {
    case Kind::Hello:
    case Kind::Request:
    case Kind::Chunk:
    case Kind::End:
    case Kind::Icon:
    case Kind::Failure:
        return true;
    }
    return false;
}

// Takes bytes as they arrive and hands out whole frames. Once it has seen something that is not
// a frame (another start, an unknown kind, a payload above kLargestPayload) it stays broken:
// there is no telling where the next frame would begin.
class FrameReader {
public:
    enum class Status { Frame, NeedMore, Broken };

    void append(const char* bytes, std::size_t size) {
        if (!m_broken)
            m_buffer.append(bytes, size);
    }

    Status next(Frame& frame) {
        if (m_broken)
            return Status::Broken;
        if (m_buffer.size() - m_at < kHeaderSize)
            return compactAnd(Status::NeedMore);
        const std::string& b = m_buffer;
        const auto kind = static_cast<std::uint8_t>(b[m_at + 2]);
        const std::uint32_t length = numberAt(b, m_at + 4);
        if (b[m_at] != 'B' || b[m_at + 1] != 'W' || b[m_at + 3] != '\0' || !isKnownKind(kind) ||
            length > kLargestPayload) {
            m_broken = true;
            m_buffer.clear();
            m_at = 0;
            return Status::Broken;
        }
        if (m_buffer.size() - m_at - kHeaderSize < length)
            return compactAnd(Status::NeedMore);
        frame.kind = static_cast<Kind>(kind);
        frame.payload.assign(b, m_at + kHeaderSize, length);
        m_at += kHeaderSize + length;
        return Status::Frame;
    }

    bool isBroken() const { return m_broken; }
    // Bytes received that are not yet part of a whole frame.
    std::size_t pending() const { return m_buffer.size() - m_at; }

private:
    Status compactAnd(Status status) {
        if (m_at > 0) {
            m_buffer.erase(0, m_at);
            m_at = 0;
        }
        return status;
    }

    std::string m_buffer;
    std::size_t m_at = 0;
    bool m_broken = false;
};

// --- fields ------------------------------------------------------------------------------

inline std::string encodeFields(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& field : fields) {
        putNumber(out, static_cast<std::uint32_t>(field.size()));
        out += field;
    }
    return out;
}

// Nothing when the payload does not split exactly into fields.
inline std::optional<std::vector<std::string>> decodeFields(const std::string& payload) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (at < payload.size()) {
        if (payload.size() - at < 4)
            return std::nullopt;
        const std::uint32_t length = numberAt(payload, at);
        at += 4;
        if (payload.size() - at < length)
            return std::nullopt;
        fields.emplace_back(payload, at, length);
        at += length;
    }
    return fields;
}

inline std::optional<std::uint32_t> parseNumber(const std::string& text) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}

// Request: coder, hint width, hint height, "1" or "0" for a transparent background, then a
// geometry and an extent for every entry.
inline std::string encodeRequest(const Request& request) {
    std::vector<std::string> fields{request.coder, std::to_string(request.hintWidth),
                                    std::to_string(request.hintHeight),
                                    request.transparentBackground ? "1" : "0"};
    for (const Request::Entry& entry : request.entries) {
        fields.push_back(entry.geometry);
        fields.push_back(std::to_string(entry.extent));
    }
    return encodeFields(fields);
}

inline std::optional<Request> decodeRequest(const std::string& payload) {
    const auto fields = decodeFields(payload);
    if (!fields || fields->size() < 4 || fields->size() % 2 != 0)
        return std::nullopt;
    const std::vector<std::string>& f = *fields;
    Request request;
    request.coder = f[0];
    const auto width = parseNumber(f[1]);
    const auto height = parseNumber(f[2]);
    if (!width || !height || (f[3] != "0" && f[3] != "1"))
        return std::nullopt;
    request.hintWidth = *width;
    request.hintHeight = *height;
    request.transparentBackground = f[3] == "1";
    for (std::size_t k = 4; k < f.size(); k += 2) {
        const auto extent = parseNumber(f[k + 1]);
        if (!extent || f[k].empty())
            return std::nullopt;
        request.entries.push_back({f[k], *extent});
    }
    return request;
}

inline std::string encodeFailure(Reason reason, const std::string& words) {
    return encodeFields({std::string(1, static_cast<char>(reason)), words});
}

// --- what a picture is -------------------------------------------------------------------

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
