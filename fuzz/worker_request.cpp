// The worker's side: what it makes of a Request frame's payload from the program. Property: a
// payload it takes means one request, which encodes to a frame that decodes to it again.

#include "FuzzCheck.h"

#include "convert/WorkerMessages.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const worker::Frame frame{worker::Kind::Request,
                              std::string(reinterpret_cast<const char*>(data), size)};
    const auto request = worker::decodeRequest(frame);
    if (!request)
        return 0;
    fuzzCheck(request->entries.size() * 2 + 4 == worker::decodeFields(frame.payload)->size(),
              "every entry is a geometry and an extent");
    const std::string encoded = worker::encodeRequest(*request);
    worker::FrameReader reader;
    reader.append(encoded.data(), encoded.size());
    worker::Frame again;
    fuzzCheck(reader.next(again) == worker::FrameReader::Status::Frame,
              "a request is encoded as one frame");
    const auto decoded = worker::decodeRequest(again);
    fuzzCheck(decoded.has_value() && *decoded == *request, "a request survives its encoding");
    return 0;
}
