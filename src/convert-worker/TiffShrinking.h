#pragma once

#include "FileStream.h"
#include "ShrunkPicture.h"

// Reads a large TIFF's first picture a band of rows at a time from its file (a strip's or a
// tile's worth), shrunk to no less than `wanted` as it is read, with its orientation and colour
// profile. libtiff turns every layout it knows into 8-bit RGBA. Left to ImageMagick's decoder:
// a TIFF too small to shrink, CMYK (whose colours need its profile before anything is mixed),
// and one whose compressed strips are too large to read a band at a time.
Shrinking shrinkTiff(FileStream& file, WantedSize wanted);
