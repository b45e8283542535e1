#include "Attributes.h"

#include "convert/PathHelpers.h"

#include <QFile>

namespace {
// "dir/" and "dir" name the same entry; lstat of "link/" would follow the link, so the
// trailing separators go (except for "/" itself).
QByteArray entryPath(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QFile::encodeName(trimmed);
}

QString entryName(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return FileNamePart(trimmed);
}

bool isDotName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}
} // namespace

int attributesFromStat(const QString& name, const struct stat& own, const struct stat* target) {
    int attributes = 0;
    const struct stat* described = &own;
    if (S_ISLNK(own.st_mode)) {
        attributes |= FileAttribute::ReparsePoint;
        described = target;
    }
    if (isDotName(name))
        attributes |= FileAttribute::Hidden;
    if (!described)
        return attributes;
    if (!(described->st_mode & S_IWUSR))
        attributes |= FileAttribute::ReadOnly;
    if (S_ISDIR(described->st_mode))
        attributes |= FileAttribute::Directory;
    else if (S_ISREG(described->st_mode))
        attributes |= FileAttribute::Archive;
    return attributes;
}

PathStatus lookUpPath(const QString& path) {
    PathStatus status;
    if (path.isEmpty())
        return status;
    const QByteArray encoded = entryPath(path);
    struct stat own {};
    if (::lstat(encoded.constData(), &own) != 0)
        return status;
    status.exists = true;
    struct stat target {};
    const struct stat* described = &own;
    if (S_ISLNK(own.st_mode))
        described = ::stat(encoded.constData(), &target) == 0 ? &target : nullptr;
    status.attributes = attributesFromStat(entryName(path), own, described);
    if (described) {
        status.isFolder = S_ISDIR(described->st_mode);
        status.isRegularFile = S_ISREG(described->st_mode);
        status.device = described->st_dev;
        status.inode = described->st_ino;
    }
    return status;
}
