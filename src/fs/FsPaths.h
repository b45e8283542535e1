#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The few path rules the file-system code applies to a path's bytes.

// Without the separators at its end; "/" (however many) stays "/".
QByteArray withoutTrailingSeparators(const QByteArray& path);

// The folder as the walk keeps it: runs of separators collapsed to one, ending with exactly one
// "/" ("/" for the root), so that every path built on it carries single separators.
QByteArray folderPrefix(const QByteArray& folder);

// The part after the last separator ("" for "/").
QByteArrayView lastPart(const QByteArray& path);

// A name that begins with "." (other than "." and "..") is what a hidden entry is here.
bool isDotName(QByteArrayView name);
