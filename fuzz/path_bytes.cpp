// Paths as bytes and as text. Properties: any bytes come back from their text unchanged, the
// characters read one at a time are those of the text, and text that did not come from bytes
// (lone surrogates, escapes after a high surrogate) is still turned into bytes without harm.

#include "FuzzCheck.h"

#include "platform/PathBytes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = pathFromBytes(bytes);
    fuzzCheck(pathToBytes(text) == bytes, "bytes survive their text");

    const QList<uint> characters = text.toUcs4();
    qsizetype at = 0;
    qsizetype count = 0;
    while (at < bytes.size()) {
        const char32_t c = nextCharacter(bytes.constData(), bytes.size(), at);
        fuzzCheck(count < characters.size() && characters[count] == c,
                  "one character at a time reads as the text");
        ++count;
    }
    fuzzCheck(at == bytes.size() && count == characters.size(), "the same number of characters");
    (void)displayPath(text);
    (void)hasEscapedBytes(text);

    const QString anyText(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QByteArray anyBytes = pathToBytes(anyText);
    (void)displayPath(anyText);
    if (!hasEscapedBytes(anyText))
        fuzzCheck(!anyBytes.contains('\0') || anyText.contains(QChar(0)),
                  "no NUL byte from text without one");
    return 0;
}
