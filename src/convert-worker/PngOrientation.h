#pragma once

#include <optional>
#include <string_view>

// The orientation (EXIF's 1 to 8) that a PNG's eXIf chunk gives, read from the PNG's bytes. The
// ImageMagick 6 that Debian ships reads no eXIf chunk, so a phone's PNG turned by its EXIF
// tag would otherwise be drawn as it is stored, where a JPEG with the same tag is turned.
// Nothing when the bytes are no PNG, when no eXIf chunk comes before the pixels (IDAT), or when
// its IFD0 holds no orientation from 1 to 8.
std::optional<int> pngExifOrientation(std::string_view png);

// The orientation (1 to 8) in IFD0 of an EXIF block: the TIFF bytes an eXIf chunk holds, as
// libpng hands them over. Nothing when it holds none.
std::optional<int> exifOrientation(std::string_view tiff);
