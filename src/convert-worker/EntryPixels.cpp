#include "EntryPixels.h"

std::optional<IconImage> entryPixels(MagickWand* wand) {
    IconImage image;
    image.width = std::uint32_t(MagickGetImageWidth(wand));
    image.height = std::uint32_t(MagickGetImageHeight(wand));
    image.rgba.resize(std::size_t(image.width) * image.height * 4);
    // A grey picture gives its grey in red, green and blue.
    if (image.rgba.empty() || MagickExportImagePixels(wand, 0, 0, image.width, image.height, "RGBA",
                                                      CharPixel, image.rgba.data()) == MagickFalse)
        return std::nullopt;
    // ImageMagick 6 gives whatever a decoder left in the alpha of a picture that has none (the
    // HEIC decoder leaves noise), so a picture without alpha is made opaque here.
    if (MagickGetImageAlphaChannel(wand) == MagickFalse)
        for (std::size_t alpha = 3; alpha < image.rgba.size(); alpha += 4)
            image.rgba[alpha] = char(0xff);
    return image;
}

std::string entryPng(const IconImage& image) {
    magick::Wand wand = magick::newWand();
    if (MagickConstituteImage(wand.get(), image.width, image.height, "RGBA", CharPixel,
                              image.rgba.data()) == MagickFalse)
        return {};
    // "PNG32" keeps the colour type and depth whatever the pixels hold: an opaque or grey entry
    // would otherwise become RGB or grey, which Windows draws with red and blue swapped.
    MagickSetOption(wand.get(), "png:exclude-chunk", "all");
    if (MagickSetImageFormat(wand.get(), "PNG32") == MagickFalse)
        return {};
    std::size_t length = 0;
    unsigned char* blob = MagickGetImageBlob(wand.get(), &length);
    if (!blob)
        return {};
    std::string bytes(reinterpret_cast<const char*>(blob), length);
    MagickRelinquishMemory(blob);
    return bytes;
}
