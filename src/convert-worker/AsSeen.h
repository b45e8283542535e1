#pragma once

#include "Magick.h"

#include <string>
#include <string_view>

// A picture as every viewer shows it, which is what its icon must show: upright, and in sRGB.
// Icons carry neither an orientation nor a colour profile, so whoever reads one takes its pixels
// as they stand and as sRGB.

// True when the orientation a picture's header gives turns it a quarter (EXIF 5 to 8): its
// stored width is its height as seen.
bool turnsAQuarter(OrientationType orientation);

// Turns and flips the stored pixels as the picture's orientation says, once, and then says
// "upright" so that nothing further turns them again. The decoders of HEIC and AVIF have already
// applied their container's turns and mirrors, which stand above an EXIF tag the file may also
// carry: theirs are kept as decoded. A PNG's orientation is read from its eXIf chunk in
// `picture`, the bytes the wand was read from, where the library reads none itself.
bool turnUpright(MagickWand* wand, const std::string& coder, std::string_view picture);

// Converts the pixels from the picture's own colour profile, or from whatever colour space the
// decoder left them in (CMYK, YCbCr) when it has none, to sRGB (grey stays grey), and leaves no
// profile or other metadata on the picture. False when the library refused the profile; the pixels
// are then left in the numbers they were stored in, without it.
bool convertToSrgb(MagickWand* wand);
