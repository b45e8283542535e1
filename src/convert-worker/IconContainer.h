#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One picture of an icon as the readers are to show it: 8-bit straight RGBA, rows top to bottom.
struct IconImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string rgba;
};

// Turns one picture into the bytes of a PNG file holding it as 8-bit RGBA (colour type 6);
// empty when it could not.
using PngEncoder = std::function<std::string(const IconImage&)>;

// The bytes of a Windows icon holding the pictures, laid out the way every reader takes them:
//   - each picture is a 32-bit BGRA bitmap with an AND mask that marks transparent exactly the
//     pixels whose alpha is below half (what renderers that ignore alpha draw with), and no
//     resolution;
//   - in an icon of several pictures, a 256 x 256 one is stored as PNG, as Windows does for its
//     jumbo icons: a bitmap that size would be a quarter of a megabyte alone. It goes first:
//     GNOME's icon reader cannot decode PNG entries and shows the largest bitmap instead, but
//     only when the PNG entry comes before the bitmaps (after them, it shows noise). An icon of
//     a single picture keeps it a bitmap, so that every reader opens it whatever its size;
//   - the directory's sizes say 0 for 256, as the format has one byte for each side.
// Empty when a picture is larger than 256 on a side, or its PNG could not be made.
std::string iconFileBytes(const std::vector<IconImage>& images, const PngEncoder& encodePng);
