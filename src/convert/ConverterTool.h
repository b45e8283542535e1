#pragma once

#include <QString>

// The converter is the installed ImageMagick, started where it is installed: nothing is copied.

// Where the converter is found: a "convert" beside the program, else "magick" (ImageMagick 7)
// or "convert" (ImageMagick 6) on PATH. "" when there is none.
QString FindConverter(const QString& programFolder);

// Raises FileNotFound with a sentence a user can act on when program is "" or has gone, and
// PermissionDenied when it is not an executable file.
void CheckConverter(const QString& program);
