// The program's side: a worker's output as the program reads it, frames whose payloads are
// rows of fields (Hello, Icon, Failure). Properties: a payload splits into fields only when
// they cover it exactly, fields encode back to the very payload they came from, and a message
// read from a frame encodes back to that very frame.

#include "FuzzCheck.h"

#include "convert/WorkerMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
void checkFields(const std::string& payload) {
    const auto fields = worker::decodeFields(payload);
    if (!fields)
        return;
    fuzzCheck(worker::encodeFields(*fields) == payload, "fields are the payload they came from");
}

void checkAnswer(const worker::Frame& frame) {
    checkFields(frame.payload);
    const std::string bytes = worker::encodeFrame(frame.kind, frame.payload);
    if (const auto hello = worker::decodeHello(frame))
        fuzzCheck(worker::encodeHello(*hello) == bytes, "a Hello is the frame it came from");
    if (const auto icon = worker::decodeIcon(frame))
        fuzzCheck(worker::encodeIcon(*icon) == bytes, "an Icon is the frame it came from");
    if (const auto failure = worker::decodeFailure(frame))
        fuzzCheck(worker::encodeFailure(*failure) == bytes, "a Failure is the frame it came from");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The bytes as the payload of each answer, and as a stream of frames.
    for (worker::Kind kind : {worker::Kind::Hello, worker::Kind::Icon, worker::Kind::Failure})
        checkAnswer({kind, bytes});
    worker::FrameReader reader;
    reader.append(bytes.data(), bytes.size());
    worker::Frame frame;
    while (reader.next(frame) == worker::FrameReader::Status::Frame)
        checkAnswer(frame);
    return 0;
}
