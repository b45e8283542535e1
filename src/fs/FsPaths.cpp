/*
 * Byte-level path helpers: trimming trailing separators, building a folder prefix with single
 * separators, taking the last component, and telling dot-names apart from "." and "..".
 */
#include "FsPaths.h"

QByteArray withoutTrailingSeparators(const QByteArray& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    return path.left(end);
}

QByteArray folderPrefix(const QByteArray& folder) {
    QByteArray prefix;
    prefix.reserve(folder.size() + 1);
    for (const char c : folder)
        if (c != '/' || !prefix.endsWith('/'))
            prefix += c;
    if (!prefix.endsWith('/'))
        prefix += '/';
    return prefix;
}

QByteArrayView lastPart(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // With no slash, lastIndexOf gives -1, so slicing from 0 returns the whole path.
    return QByteArrayView(path).sliced(slash + 1);
}

bool isDotName(QByteArrayView name) {
    return name.startsWith('.') && name != QByteArrayView(".") && name != QByteArrayView("..");
}
