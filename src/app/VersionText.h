#pragma once

#include <QString>

// The text --version prints: the program's version, and the ImageMagick library its conversions
// use, or that none was found.
QString versionText();

// The ImageMagick library the conversions use, as its worker reports it; "" when the worker
// does not answer.
QString imageMagickVersion();
