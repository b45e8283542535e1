// Paths as bytes and as text. Properties: any bytes come back from their text unchanged, the
// characters read one at a time are those of the text, and text that did not come from bytes
// (lone surrogates, escapes after a high surrogate) is still turned into bytes without harm.

#include "FuzzCheck.h"

#include "platform/PathBytes.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
// The text's characters, a lone surrogate (an escape) as itself: QString::toUcs4() would give
// U+FFFD for it.
std::vector<char32_t> codePoints(const QString& text) {
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            points.push_back(QChar::surrogateToUcs4(unit, text.at(i + 1).unicode()));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = pathFromBytes(bytes);
    fuzzCheck(pathToBytes(text) == bytes, "bytes survive their text");

    const std::vector<char32_t> characters = codePoints(text);
    qsizetype at = 0;
    qsizetype count = 0;
    while (at < bytes.size()) {
        const char32_t c = nextCharacter(bytes.constData(), bytes.size(), at);
        fuzzCheck(std::size_t(count) < characters.size() && characters[count] == c,
                  "one character at a time reads as the text");
        ++count;
    }
    fuzzCheck(at == bytes.size() && std::size_t(count) == characters.size(),
              "the same number of characters");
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
