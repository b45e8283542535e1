#pragma once

// What the frames of WorkerFrames.h carry, one message each, written and read here alone: the
// worker and the program both call these, so that a message has one encoding. Shared by both,
// so standard library only.
//
// A worker says Hello once, as it starts. A conversion: the program sends Request, then a File
// frame with the picture's open file along; the worker reads the file itself and answers with
// Icon or Failure.
//
// A message's payload is a row of fields, each its length (4 bytes, little-endian) and its bytes.

#include "convert/WorkerFrames.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace worker {

// The worker's greeting: the version of the library it converts with.
struct Hello {
    std::string libraryVersion;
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

// A picture converted: the icon's bytes, and the decoder's words when it read the picture with
// trouble (empty for none).
struct IconAnswer {
    std::string icon;
    std::string warning;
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
    // The file that came with a File frame could not be read; the words are the system's
    Unreadable = 8,
    // ImageMagick has no decoder for the picture's format, one it is meant to read: its set-up
    // is broken (its coder modules not where it looks), not the picture. The words are the
    // coder, ": ", and the library's own
    CoderMissing = 9,
};

// A picture not converted: why, and the library's own words. The reason travels as the byte it
// is, so a reason unknown to the reader still arrives.
struct FailureAnswer {
    Reason reason = Reason::Failed;
    std::string words;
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

// The fields of a frame of the given kind, when it is one and holds that many.
inline std::optional<std::vector<std::string>> fieldsOf(const Frame& frame, Kind kind,
                                                        std::size_t count) {
    if (frame.kind != kind)
        return std::nullopt;
    auto fields = decodeFields(frame.payload);
    if (!fields || fields->size() != count)
        return std::nullopt;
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

// --- Hello: the library's version --------------------------------------------------------

inline std::string encodeHello(const Hello& hello) {
    return encodeFrame(Kind::Hello, encodeFields({hello.libraryVersion}));
}

inline std::optional<Hello> decodeHello(const Frame& frame) {
    const auto fields = fieldsOf(frame, Kind::Hello, 1);
    if (!fields)
        return std::nullopt;
    return Hello{fields->front()};
}

// --- Request: coder, hint width, hint height, "1" or "0" for a transparent background, then a
// geometry and an extent for every entry -------------------------------------------------

inline std::string encodeRequest(const Request& request) {
    std::vector<std::string> fields{request.coder, std::to_string(request.hintWidth),
                                    std::to_string(request.hintHeight),
                                    request.transparentBackground ? "1" : "0"};
    for (const Request::Entry& entry : request.entries) {
        fields.push_back(entry.geometry);
        fields.push_back(std::to_string(entry.extent));
    }
    return encodeFrame(Kind::Request, encodeFields(fields));
}

inline std::optional<Request> decodeRequest(const Frame& frame) {
    if (frame.kind != Kind::Request)
        return std::nullopt;
    const auto fields = decodeFields(frame.payload);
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

// --- Icon: the icon's bytes, the warning -------------------------------------------------

// True when the answer fits one frame: the two fields' lengths, then the fields.
inline bool fitsOneFrame(const IconAnswer& answer) {
    return 8 + answer.icon.size() + answer.warning.size() <= kLargestPayload;
}

inline std::string encodeIcon(const IconAnswer& answer) {
    return encodeFrame(Kind::Icon, encodeFields({answer.icon, answer.warning}));
}

inline std::optional<IconAnswer> decodeIcon(const Frame& frame) {
    auto fields = fieldsOf(frame, Kind::Icon, 2);
    if (!fields)
        return std::nullopt;
    return IconAnswer{std::move(fields->at(0)), std::move(fields->at(1))};
}

// --- Failure: the reason (one byte), the library's own words -----------------------------

inline std::string encodeFailure(const FailureAnswer& answer) {
    return encodeFrame(
        Kind::Failure,
        encodeFields({std::string(1, static_cast<char>(answer.reason)), answer.words}));
}

inline std::optional<FailureAnswer> decodeFailure(const Frame& frame) {
    auto fields = fieldsOf(frame, Kind::Failure, 2);
    if (!fields || fields->at(0).size() != 1)
        return std::nullopt;
    return FailureAnswer{static_cast<Reason>(fields->at(0)[0]), std::move(fields->at(1))};
}

} // namespace worker
