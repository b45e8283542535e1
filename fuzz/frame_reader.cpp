// The frame reader both sides use on the other's bytes. The input is the byte stream, with its
// first byte choosing how the stream is cut into the pieces reads would bring. Properties: how
// the bytes arrive changes nothing (the same frames, then the same end), and every frame handed
// out is exactly the bytes it came from.

#include "FuzzCheck.h"

#include "convert/WorkerFrames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {
struct Outcome {
    std::vector<worker::Frame> frames;
    worker::FrameReader::Status last = worker::FrameReader::Status::NeedMore;
};

Outcome readAll(const std::string& stream, std::size_t piece) {
    worker::FrameReader reader;
    Outcome outcome;
    worker::Frame frame;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const std::string bytes = stream.substr(at, piece);
        reader.append(bytes.data(), bytes.size());
        while ((outcome.last = reader.next(frame)) == worker::FrameReader::Status::Frame)
            outcome.frames.push_back(frame);
        if (outcome.last == worker::FrameReader::Status::Broken)
            break;
    }
    if (outcome.last == worker::FrameReader::Status::Broken) {
        const std::string more = "BWE";
        reader.append(more.data(), more.size());
        fuzzCheck(reader.next(frame) == worker::FrameReader::Status::Broken,
                  "a broken reader stays broken");
    }
    return outcome;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t piece = std::size_t(data[0] % 32) + 1;
    const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Outcome whole = readAll(stream, stream.size() + 1);
    const Outcome pieces = readAll(stream, piece);
    fuzzCheck(whole.frames.size() == pieces.frames.size(), "the same frames however cut");
    fuzzCheck(whole.last == pieces.last, "the same end however cut");

    std::string again;
    for (std::size_t k = 0; k < whole.frames.size(); ++k) {
        fuzzCheck(whole.frames[k].kind == pieces.frames[k].kind &&
                      whole.frames[k].payload == pieces.frames[k].payload,
                  "the same frame however cut");
        again += worker::encodeFrame(whole.frames[k].kind, whole.frames[k].payload);
    }
    fuzzCheck(stream.compare(0, again.size(), again) == 0, "frames are the bytes they came from");
    return 0;
}
