#pragma once

#include <QCursor>
#include <QString>

// The hand the pointer becomes over a button, from a .cur file: its picture, and the hot spot
// the file gives (where an .ico would keep planes and bit count). Raises "Invalid picture" when
// the file holds none.
QCursor loadHandPointer(const QString& file);
