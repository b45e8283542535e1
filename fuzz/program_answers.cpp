// The program's side: a worker's output as the program reads it, frames whose payloads are
// rows of fields (Hello, Icon, Failure). Properties: a payload splits into fields only when
// they cover it exactly, and fields encode back to the very payload they came from.

#include "FuzzCheck.h"

#include "convert/WorkerProtocol.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The bytes as one payload, and as a stream of frames.
    checkFields(bytes);
    worker::FrameReader reader;
    reader.append(bytes.data(), bytes.size());
    worker::Frame frame;
    while (reader.next(frame) == worker::FrameReader::Status::Frame)
        checkFields(frame.payload);
    return 0;
}
