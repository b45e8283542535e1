#include "FileListing.h"

#include "platform/RuntimeError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr int kAccessError = 75; // "Path/File access error"

QString folded(const QString& text) {
    return text.toCaseFolded();
}

// Greedy match with one point to go back to: after a "*" fails further on, it swallows one
// more character and the rest is tried again. Linear in practice for file-name patterns.
bool matchFolded(const QString& name, const QString& pattern) {
    int n = 0, p = 0;
    int starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == name.at(n))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Missing, not a folder and unreadable folders list nothing, like an empty one.
bool isQuietOpenFailure(int error) {
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG ||
           error == ELOOP;
}

[[noreturn]] void raiseListingError(const QString& folder, int error) {
    raiseError(kAccessError, QStringLiteral("Path/File access error: cannot list %1 (%2)")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
}
} // namespace

WildcardPattern::WildcardPattern(const QString& pattern)
    : m_folded(folded(pattern)), m_matchesEverything(pattern == QLatin1String("*.*")) {}

bool WildcardPattern::matches(const QString& name) const {
    return m_matchesEverything || matchFolded(folded(name), m_folded);
}

bool matchesWildcard(const QString& name, const QString& pattern) {
    return WildcardPattern(pattern).matches(name);
}

QStringList GetFilesInFolder(const QString& folder, const QString& pattern) {
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(base).constData()));
    if (!dir) {
        if (isQuietOpenFailure(errno))
            return {};
        raiseListingError(base, errno);
    }
    const WildcardPattern matcher(pattern);
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0)
                raiseListingError(base, errno);
            break;
        }
        if (entry->d_type == DT_DIR)
            continue; // no stat needed to know a folder is not a file
        const QString name = QFile::decodeName(entry->d_name);
        if (matcher.matches(name) && IsExistingFile(base + name))
            names << name;
    }
    return names;
}

bool IsExistingFile(const QString& path) {
    if (path.isEmpty())
        return false;
    struct stat target {};
    return ::stat(QFile::encodeName(path).constData(), &target) == 0 && S_ISREG(target.st_mode);
}
