#pragma once

#include <QByteArray>
#include <QString>

// The converter is the installed ImageMagick. Each run copies it byte for byte into a folder
// of the user's own under the temporary folder and runs that copy; the copy is deleted at the
// end of the run.

// Where the converter is found: a "convert" beside the program, else "magick" (ImageMagick 7)
// or "convert" (ImageMagick 6) on PATH. "" when there is none.
QString FindConverter(const QString& programFolder);

// The converter's bytes (links followed). Raises FileNotFound when no converter is installed,
// PermissionDenied when it cannot be read.
QByteArray LoadConverterResource(const QString& programFolder);

// The private folder <temp>/brindlewick-<uid>, created with mode 0700 when missing. It is used
// only when it is a real folder (not a link) owned by this user that nobody else may write to;
// otherwise PermissionDenied is raised saying why, and nothing in it is ever run.
QString PrivateToolFolder();

// PrivateToolFolder() + "/convert".
QString ConverterPath();

// Writes bytes to path unless a file is already there (an existing file is never replaced or
// compared). The new file has mode 0700; a write that fails leaves no partial file behind and
// raises PermissionDenied.
void WriteResourceFile(const QByteArray& bytes, const QString& path);

// Deletes path; never reports anything. A plain delete that fails falls back to the forced one.
void DeleteFileQuietly(const QString& path);

// Deletes path even when it is read-only; raises on failure (DeleteFileQuietly ignores it).
void ForceDeleteFile(const QString& path);
