#pragma once

#include "convert/Converter.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// The picture opened for reading, or why it cannot be. Only a regular file (links followed)
// is opened; a FIFO, a device, a folder, an empty file, a file above the largest picture a
// conversion takes or a name that has gone is refused with a plain reason, and the look never
// blocks. The caller owns the descriptor.
struct SourcePicture {
    OpenPicture picture;
    QString problem; // empty when it was opened
};
SourcePicture openSourcePicture(const QString& path);

// True when bytes hold a Windows icon whose directory and pictures lie within the bytes.
bool isReadableIcon(const QByteArray& bytes);

// Puts bytes in place as the icon at destination, whole or not at all: they are written to a new
// file beside it (created exclusively, never through a link) that is renamed over the
// destination once complete. The new file has no name until it is whole, where the file system
// allows it, and then takes the destination's name directly when that is free, so that even a
// program killed while writing leaves nothing behind. Its temporary name
// (".NAME.brindlewick-PID-RANDOM.part") is removed if the program ends by a signal, and by the
// next write into the folder once its program has gone. A link at the destination is replaced, its
// target never written. Returns "" on success, otherwise why; the destination is then untouched and
// nothing is left.
QString replaceWithIcon(const QString& destination, const QByteArray& bytes);
