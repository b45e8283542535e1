#include "PathBytes.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr char16_t kEscapeBase = 0xDC00;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence that starts at bytes[i], or 0 when there is none. Overlong
// forms, surrogates and code points above U+10FFFF are not valid, as the standard says.
int validSequenceLength(const char* bytes, qsizetype size, qsizetype i) {
    const auto at = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const qsizetype left = size - i;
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

// Text of bytes already known to be valid UTF-8. QString::fromUtf8 drops a byte order mark at
// the start, but in a name it is a character like any other and must come back as one.
QString fromValidUtf8(const char* bytes, qsizetype size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    return decoder.decode(QByteArrayView(bytes, size));
}

bool isEscapedAt(const QString& path, qsizetype i) {
    const char16_t u = path.at(i).unicode();
    return u >= 0xDC80 && u <= 0xDCFF &&
           (i == 0 || !QChar::isHighSurrogate(path.at(i - 1).unicode()));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool entryExists(const QByteArray& path) {
    struct stat own {};
    return ::lstat(path.constData(), &own) == 0;
}

// The entry of folder that Qt would show as shown, or nothing.
QByteArray entryShownAs(const QByteArray& folder, const QString& shown) {
    const std::unique_ptr<DIR, DirCloser> dir(
        ::opendir(folder.isEmpty() ? "." : folder.constData()));
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown)
            return name;
    }
    return {};
}
} // namespace

QString pathFromBytes(const char* bytes, qsizetype size) {
    // Most names are plain UTF-8: then the whole text decodes in one go. Otherwise each run of
    // valid text decodes at once and every stray byte becomes its escape.
    QString text;
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const int length = validSequenceLength(bytes, size, i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += fromValidUtf8(bytes + runStart, i - runStart);
        text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    if (runStart == 0)
        return fromValidUtf8(bytes, size);
    text += fromValidUtf8(bytes + runStart, size - runStart);
    return text;
}

char32_t nextCharacter(const char* bytes, qsizetype size, qsizetype& at) {
    const auto byte = [&](qsizetype k) { return char32_t(static_cast<unsigned char>(bytes[k])); };
    const char32_t first = byte(at);
    if (first < 0x80) {
        ++at;
        return first;
    }
    const int length = validSequenceLength(bytes, size, at);
    if (length == 0) {
        ++at;
        return kEscapeBase + first;
    }
    char32_t c = first & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        c = (c << 6) | (byte(at + k) & 0x3F);
    at += length;
    return c;
}

QString pathFromBytes(const QByteArray& bytes) {
    return pathFromBytes(bytes.constData(), bytes.size());
}

QByteArray pathToBytes(const QString& path) {
    QByteArray bytes;
    qsizetype start = 0; // the start of the run of ordinary text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedAt(path, i))
            continue;
        bytes += QStringView(path).mid(start, i - start).toUtf8();
        bytes += char(path.at(i).unicode() - kEscapeBase);
        start = i + 1;
    }
    if (start == 0)
        return path.toUtf8();
    bytes += QStringView(path).mid(start).toUtf8();
    return bytes;
}

bool hasEscapedBytes(const QString& path) {
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapedAt(path, i))
            return true;
    return false;
}

QString displayPath(const QString& path) {
    QString shown = path;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isEscapedAt(path, i))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString pathFromQtName(const QString& path) {
    if (!path.contains(QChar::ReplacementCharacter))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArray resolved;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        QByteArray bytes = pathToBytes(part);
        if (part.contains(QChar::ReplacementCharacter) && !entryExists(resolved + bytes)) {
            const QByteArray entry = entryShownAs(resolved, part);
            if (!entry.isEmpty())
                bytes = entry;
        }
        resolved += bytes;
        if (i + 1 < parts.size())
            resolved += '/';
    }
    return pathFromBytes(resolved);
}
