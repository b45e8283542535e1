/*
 * Hands a complete ShrinkingCanvas to ImageMagick as a 16-bit image, then attaches its ICC
 * profile, the palette resize filter and its orientation.
 */
#include "ShrunkPicture.h"

bool constituteShrunk(const ShrunkPicture& shrunk, MagickWand* wand) {
    // An absent or half-filled canvas is refused before the wand is touched.
    if (!shrunk.canvas || !shrunk.canvas->complete())
        return false;
    const ShrinkingCanvas& canvas = *shrunk.canvas;
    static const char* const kMaps[] = {"I", "IA", "RGB", "RGBA"};
    if (MagickConstituteImage(wand, canvas.width(), canvas.height(), kMaps[canvas.channels() - 1],
                              ShortPixel, canvas.pixels().data()) == MagickFalse)
        return false;
    if (!shrunk.iccProfile.empty() &&
        MagickSetImageProfile(wand, "icc", shrunk.iccProfile.data(), shrunk.iccProfile.size()) ==
            MagickFalse)
        return false;
    if (shrunk.decodedAsPalette)
        GetImageFromMagickWand(wand)->filter = MitchellFilter;
    // Orientation 0, or anything outside 1 to 8, leaves the wand's own.
    if (shrunk.orientation >= TopLeftOrientation && shrunk.orientation <= LeftBottomOrientation)
        MagickSetImageOrientation(wand, OrientationType(shrunk.orientation));
    return true;
}
