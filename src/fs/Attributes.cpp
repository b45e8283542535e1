/*
 * Turns stat results into the attribute word. lookUpPath lstats a path, stats the target when the
 * path is a link, and hands the result to attributeWord.
 */
#include "Attributes.h"

#include "FsPaths.h"
#include "platform/PathBytes.h"

int attributeWord(bool dotName, bool isLink, const struct stat* described) {
    int attributes = 0;
    if (isLink)
        attributes |= FileAttribute::ReparsePoint;
    if (dotName)
        attributes |= FileAttribute::Hidden;
    // A link whose target is missing keeps only its link and dot-name bits: a dangling ".x" gives
    // 1024 | 2 = 1026.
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
    // "dir/" and "dir" name the same entry; lstat of "link/" would follow the link.
    const QByteArray entry = withoutTrailingSeparators(pathToBytes(path));
    struct stat own {};
    if (::lstat(entry.constData(), &own) != 0)
        return status;
    status.exists = true;
    const bool isLink = S_ISLNK(own.st_mode);
    struct stat target {};
    const struct stat* described = &own;
    // A dangling link leaves described null. exists is then still true, but isFolder,
    // isRegularFile, device and inode keep their defaults.
    if (isLink)
        described = ::stat(entry.constData(), &target) == 0 ? &target : nullptr;
    status.attributes = attributeWord(isDotName(lastPart(entry)), isLink, described);
    if (described) {
        status.isFolder = S_ISDIR(described->st_mode);
        status.isRegularFile = S_ISREG(described->st_mode);
        status.device = described->st_dev;
        status.inode = described->st_ino;
    }
    return status;
}
