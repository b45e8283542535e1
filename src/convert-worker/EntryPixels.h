#pragma once

#include "IconContainer.h"
#include "Magick.h"

#include <optional>

// The wand's current picture as an icon's entry: 8-bit straight RGBA, whatever depth, channels
// or palette the picture had. The picture must already be in sRGB (or grey); nothing is
// converted here. Nothing when the library could not give its pixels.
std::optional<IconImage> entryPixels(MagickWand* wand);

// The PNG file of an entry, always 8-bit RGBA (colour type 6) and without the ancillary chunks
// (gamma, chromaticities, dates) that some readers apply and others ignore. Empty when the
// library could not write it.
std::string entryPng(const IconImage& image);
