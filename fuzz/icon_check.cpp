// The check an existing file must pass before it is replaced as an icon. Properties: no read
// outside the bytes (the sanitizers see to that), and a file that passes still passes with
// more bytes after it (every part it found lies within the bytes).

#include "FuzzCheck.h"

#include "convert/IconFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!isReadableIcon(bytes))
        return 0;
    fuzzCheck(bytes.size() >= 6 + 16, "an icon has a header and one entry at least");
    fuzzCheck(isReadableIcon(bytes + QByteArray(16, '\0')), "more bytes never spoil an icon");
    return 0;
}
