#pragma once

#include "ShrunkPicture.h"

#include <string_view>

// Reads a large HEIC or AVIF through libheif itself, shrunk to no less than `wanted`: from the
// smallest thumbnail the file holds that is still large enough, else from the picture decoded
// straight to 8-bit (or, for more bits, 16-bit) RGB, which takes a third of what ImageMagick's
// pixel cache would. The container's turns are applied by libheif, as ImageMagick's decoder
// lets it. libheif is loaded on the first picture that needs it, so that the worker starts
// without the video decoders it brings. Left to ImageMagick: a picture too small to shrink, or
// no libheif to load.
Shrinking shrinkHeif(std::string_view picture, WantedSize wanted);
