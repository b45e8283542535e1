#pragma once

// The frames the program and its converter workers send each other over the worker's standard
// input (a Unix socket, which also carries the pictures as open files) and standard output. Both
// sides include the worker's shared headers and nothing else of each other, so this uses only the
// C++ standard library.
//
// Every frame is an 8-byte header, then its payload:
//   "BW", the frame's kind (one byte), a zero byte, the payload's length (4 bytes, little-endian)
// What each kind's payload holds is in WorkerMessages.h.

#include <cstddef>
#include <cstdint>
#include <string>

namespace worker {

constexpr std::size_t kHeaderSize = 8;
// No frame is larger: the largest is an icon, far smaller. Pictures never travel in frames.
constexpr std::uint32_t kLargestPayload = 64u << 20;
// The most picture bytes one conversion takes, however large the file that holds it.
constexpr std::uint64_t kLargestPicture = 256ull << 20;
// The largest picture file the program hands over. A large PNG or TIFF (a scan) is read row by
// row from its file and may be far larger than what is read into memory (kLargestPicture):
// 128 megapixels of 16-bit RGBA, uncompressed, are a gigabyte.
constexpr std::uint64_t kLargestPictureFile = 2048ull << 20;

enum class Kind : std::uint8_t {
    Hello = 'H',   // worker: the library's version
    Request = 'R', // program: what to make of the picture that follows
    // program, after a Request: the picture is the whole of the open file whose descriptor
    // comes with this frame (SCM_RIGHTS over the worker's standard input, a Unix socket); no
    // payload
    File = 'D',
    Icon = 'I',    // worker: the icon, and a warning about the picture
    Failure = 'F', // worker: why there is no icon
};

struct Frame {
    Kind kind = Kind::File;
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
    case Kind::File:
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

} // namespace worker
