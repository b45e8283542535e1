#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The picture's bytes, or why they cannot be had. Only a regular file (links followed) is read;
// a FIFO, a device, a folder or a name that has gone is refused with a plain reason, and the
// look never blocks.
struct SourcePicture {
    QByteArray bytes;
    QString problem; // empty when the bytes were read
};
SourcePicture readSourcePicture(const QString& path);

// True when bytes hold a Windows icon whose directory and pictures lie within the bytes.
bool isReadableIcon(const QByteArray& bytes);

// Puts bytes in place as the icon at destination, whole or not at all: they are written to a new
// file beside it (created exclusively, never through a link) that is renamed over the
// destination once complete. A link at the destination is replaced, its target never written.
// Returns "" on success, otherwise why; the destination is then untouched and nothing is left.
QString replaceWithIcon(const QString& destination, const QByteArray& bytes);

// "folder/name (2).ico", "folder/name (3).ico", ...: the first such name that is neither taken
// by this run nor present on disk.
QString nextFreeIconName(const QString& destination, const QSet<QString>& taken);
