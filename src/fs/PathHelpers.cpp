#include "PathHelpers.h"

#include "platform/PathBytes.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {
// The words said here, under one name for translation.
class PathHelpers {
    Q_DECLARE_TR_FUNCTIONS(PathHelpers)
};
} // namespace

namespace {
// Scans left to right and replaces each pair of separators by one; replaced text is not
// scanned again, so a run of three becomes two.
QString collapsePairs(const QString& text, QChar sep) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        result += text.at(i);
        if (text.at(i) == sep && i + 1 < text.size() && text.at(i + 1) == sep)
            ++i;
    }
    return result;
}
} // namespace

constexpr QLatin1Char kSeparator('/');

bool fileIsPresent(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(pathToBytes(path).constData(), &info) == 0;
}

bool folderIsPresent(const QString& path) {
    // A NUL byte ends the path for the system, which would look at a folder above it.
    struct stat info {};
    return !path.isEmpty() && !path.contains(QChar(0)) &&
           ::stat(pathToBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString fileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(kSeparator) + 1);
}

QString folderPart(const QString& path) {
    return path.left(path.lastIndexOf(kSeparator) + 1);
}

QString withoutExtension(const QString& name) {
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot >= 1 ? name.left(dot) : name;
}

QString collapseSlashes(const QString& path) {
    const QChar sep = kSeparator;
    if (!path.startsWith(sep))
        return collapsePairs(path, sep);
    int k = 0;
    while (k < path.size() && path.at(k) == sep)
        ++k;
    return sep + collapsePairs(path.mid(k), sep);
}

QString makeFolderWithParents(const QString& folder) {
    const QByteArray bytes = pathToBytes(folder);
    for (qsizetype at = bytes.indexOf('/', 1);; at = bytes.indexOf('/', at + 1)) {
        const QByteArray part = at < 0 ? bytes : bytes.left(at);
        if (!part.isEmpty() && ::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (at < 0)
            break;
    }
    return folderIsPresent(folder) ? QString()
                                   : PathHelpers::tr("a file of that name is in the way");
}
