#include "PathBytes.h"

namespace {
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence that starts at bytes[i], or 0 when there is none. Overlong
// forms, surrogates and code points above U+10FFFF are not valid, as the standard says.
int validSequenceLength(const QByteArray& bytes, int i) {
    const auto at = [&](int k) { return static_cast<unsigned char>(bytes.at(k)); };
    const int left = int(bytes.size()) - i;
    const unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isContinuation(at(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)))
            return 0;
        if (c == 0xE0 && at(i + 1) < 0xA0)
            return 0; // overlong
        if (c == 0xED && at(i + 1) >= 0xA0)
            return 0; // a surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !isContinuation(at(i + 1)) || !isContinuation(at(i + 2)) ||
            !isContinuation(at(i + 3)))
            return 0;
        if (c == 0xF0 && at(i + 1) < 0x90)
            return 0; // overlong
        if (c == 0xF4 && at(i + 1) >= 0x90)
            return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}
} // namespace

QString pathFromBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    int i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceLength(bytes, i);
        if (length == 0) {
            text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes.at(i))));
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + i, length);
        i += length;
    }
    return text;
}

QByteArray pathToBytes(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    int start = 0; // the start of the run of ordinary text not yet converted
    for (int i = 0; i < path.size(); ++i) {
        const char16_t u = path.at(i).unicode();
        const bool escaped = u >= 0xDC80 && u <= 0xDCFF &&
                             (i == 0 || !QChar::isHighSurrogate(path.at(i - 1).unicode()));
        if (!escaped)
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(u - kEscapeBase);
        start = i + 1;
    }
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

QString displayPath(const QString& path) {
    QString shown = path;
    for (int i = 0; i < shown.size(); ++i) {
        const char16_t u = shown.at(i).unicode();
        if (u >= 0xDC80 && u <= 0xDCFF &&
            (i == 0 || !QChar::isHighSurrogate(shown.at(i - 1).unicode())))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}
