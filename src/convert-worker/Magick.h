#pragma once

// The one place that knows which ImageMagick the worker is built against. Version 6 keeps its
// headers under wand/, version 7 under MagickWand/, and a few calls take different arguments.
#if __has_include(<MagickWand/MagickWand.h>)
#include <MagickWand/MagickWand.h>
#else
#include <wand/MagickWand.h>
#endif

#include <memory>

namespace magick {

struct WandDeleter {
    void operator()(MagickWand* wand) const { DestroyMagickWand(wand); }
};
// A wand that is destroyed with its owner, whichever way a conversion ends.
using Wand = std::unique_ptr<MagickWand, WandDeleter>;

inline Wand newWand() {
    return Wand(NewMagickWand());
}

// Resizes the wand's current picture as "-resize" does: with the picture's own filter (and, in
// ImageMagick 6, its own blur), which is what keeps icons equal to the ones convert made.
inline bool resizeWithOwnFilter(MagickWand* wand, size_t width, size_t height) {
    const Image* image = GetImageFromMagickWand(wand);
#if MagickLibVersion >= 0x700
    return MagickResizeImage(wand, width, height, image->filter) != MagickFalse;
#else
    return MagickResizeImage(wand, width, height, image->filter, image->blur) != MagickFalse;
#endif
}

} // namespace magick
