// The worker's side: what it makes of a Request frame's payload from the program. Property: a
// payload it takes means one request, which encodes to a payload that decodes to it again.

#include "FuzzCheck.h"

#include "convert/WorkerProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string payload(reinterpret_cast<const char*>(data), size);
    const auto request = worker::decodeRequest(payload);
    if (!request)
        return 0;
    fuzzCheck(request->entries.size() * 2 + 4 == worker::decodeFields(payload)->size(),
              "every entry is a geometry and an extent");
    const auto again = worker::decodeRequest(worker::encodeRequest(*request));
    fuzzCheck(again.has_value() && *again == *request, "a request survives its encoding");
    return 0;
}
