/*
 * Lists the regular files of one folder whose names match a wildcard pattern. filesInFolder opens
 * the folder with FolderReader and builds one WildcardPattern. It tests each entry's raw name
 * bytes against the pattern before asking whether the entry is a regular file, so the type check
 * runs only for names that match. Open failures meaning missing, not a folder or unreadable give
 * an empty list. Any other open failure, or any read failure, raises a path/file access error.
 */
#include "FileListing.h"

#include "FolderReader.h"
#include "platform/PathBytes.h"
#include "platform/RuntimeError.h"

#include <QChar>
#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace {
// The words said here, under one name for translation.
class FileListing {
    Q_DECLARE_TR_FUNCTIONS(FileListing)
};
} // namespace

namespace {
constexpr char32_t kAnyRun = U'*';
constexpr char32_t kAnyOne = U'?';

// ASCII takes a fast path, for example 'Q' (0x51) plus 32 gives 'q'. Every other character goes
// through Qt's case folding, so pattern and name compare in one folded form.
char32_t folded(char32_t c) {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    return QChar::toCaseFolded(c);
}

// Moves at past one whole character, which may take several bytes, and returns that character
// folded.
char32_t nextFolded(QByteArrayView name, qsizetype& at) {
    return folded(nextCharacter(name.data(), name.size(), at));
}

// Missing, not a folder and unreadable folders list nothing, like an empty one.
bool isQuietOpenFailure(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG ||
           error == ELOOP;
}

[[noreturn]] void raiseListingError(const QByteArray& folder, int error) {
    raiseError(
        ErrorNumber::PathFileAccess,
        FileListing::tr("Path/File access error: cannot list %1 (%2)")
            .arg(displayPath(pathFromBytes(folder)), QString::fromLocal8Bit(std::strerror(error))));
}
} // namespace

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_matchesEverything(pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
    const QByteArray bytes = pathToBytes(pattern);
    for (qsizetype at = 0; at < bytes.size();)
        m_folded.push_back(nextFolded(bytes, at));
}

// Greedy match with one point to go back to: after a "*" fails further on, it swallows one
// more character and the rest is tried again. Linear in practice for file-name patterns.
bool WildcardPattern::matches(QByteArrayView name) const {
    if (m_matchesEverything)
        return true;
    const qsizetype patternSize = qsizetype(m_folded.size());
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype starP = -1;
    qsizetype starN = 0;
    while (n < name.size()) {
        // Remembers where the star is and where the name stood, so a later mismatch can retry with
        // the star swallowing one more character.
        if (p < patternSize && m_folded[p] == kAnyRun) {
            starP = p++;
            starN = n;
            continue;
        }
        qsizetype after = n;
        const char32_t c = nextFolded(name, after);
        if (p < patternSize && (m_folded[p] == kAnyOne || m_folded[p] == c)) {
            ++p;
            n = after;
        } else if (starP >= 0) {
            p = starP + 1;
            nextCharacter(name.data(), name.size(), starN);
            n = starN;
        } else {
            return false;
        }
    }
    // Trailing stars match nothing, so "ab*" matches "ab".
    while (p < patternSize && m_folded[p] == kAnyRun)
        ++p;
    return p == patternSize;
}

QStringList filesInFolder(const QString& folder, const QString& pattern) {
    const QByteArray bytes = pathToBytes(folder);
    FolderReader reader(bytes);
    if (reader.openError() != 0) {
        if (isQuietOpenFailure(reader.openError()))
            return {};
        raiseListingError(bytes, reader.openError());
    }
    const WildcardPattern matcher(pattern);
    QStringList names;
    while (reader.next())
        if (matcher.matches(reader.name()) && reader.isRegularFile())
            names << pathFromBytes(reader.name().data(), reader.name().size());
    // A read failure raises even though some names were already gathered, so a partial list is
    // never returned.
    if (reader.readError() != 0)
        raiseListingError(bytes, reader.readError());
    return names;
}
