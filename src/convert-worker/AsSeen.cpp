#include "AsSeen.h"

#include "PngOrientation.h"

#include <lcms2.h>

namespace {
// The sRGB profile the pixels are converted to, made once by lcms: no file is looked for, so no
// installation can lack it or swap it.
const std::string& srgbProfile() {
    static const std::string profile = [] {
        std::string bytes;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsUInt32Number length = 0;
        if (srgb && cmsSaveProfileToMem(srgb, nullptr, &length) && length > 0) {
            bytes.resize(length);
            if (!cmsSaveProfileToMem(srgb, bytes.data(), &length))
                bytes.clear();
        }
        if (srgb)
            cmsCloseProfile(srgb);
        return bytes;
    }();
    return profile;
}

bool isSrgbOrGrey(ColorspaceType colorspace) {
    return colorspace == sRGBColorspace || colorspace == GRAYColorspace ||
           colorspace == UndefinedColorspace;
}

bool hasColourProfile(MagickWand* wand) {
    std::size_t length = 0;
    unsigned char* profile = MagickGetImageProfile(wand, "icc", &length);
    if (profile)
        MagickRelinquishMemory(profile);
    return profile && length > 0;
}
} // namespace

bool turnsAQuarter(OrientationType orientation) {
    return orientation == LeftTopOrientation || orientation == RightTopOrientation ||
           orientation == RightBottomOrientation || orientation == LeftBottomOrientation;
}

bool turnUpright(MagickWand* wand, const std::string& coder, std::string_view picture) {
    OrientationType orientation = MagickGetImageOrientation(wand);
    if (coder == "PNG" && orientation == UndefinedOrientation) {
        // EXIF's numbers are ImageMagick's orientations, TopLeft (1) to LeftBottom (8).
        if (const std::optional<int> told = pngExifOrientation(picture)) {
            orientation = OrientationType(*told);
            MagickSetImageOrientation(wand, orientation);
        }
    }
    const bool decodedUpright = coder == "HEIC" || coder == "AVIF";
    bool turned = true;
    if (!decodedUpright && orientation > TopLeftOrientation && orientation <= LeftBottomOrientation)
        turned = MagickAutoOrientImage(wand) != MagickFalse;
    if (orientation != UndefinedOrientation)
        MagickSetImageOrientation(wand, TopLeftOrientation);
    return turned;
}

bool convertToSrgb(MagickWand* wand) {
    // The YCbCr that the HEIC and AVIF decoders hand over is only a way of storing RGB: it is
    // undone first, so that a profile meets the RGB it was made for. Every entry is read off as
    // RGBA later, which takes the numbers as they are stored.
    const ColorspaceType decoded = MagickGetImageColorspace(wand);
    bool converted = true;
    if (!isSrgbOrGrey(decoded) && decoded != CMYKColorspace)
        converted = MagickTransformImageColorspace(wand, sRGBColorspace) != MagickFalse;
    if (hasColourProfile(wand)) {
        const std::string& srgb = srgbProfile();
        converted = !srgb.empty() &&
                    MagickProfileImage(wand, "icc", srgb.data(), srgb.size()) != MagickFalse &&
                    converted;
    }
    // The profile has done its work, or could not: either way it goes, with the rest of the
    // metadata.
    MagickStripImage(wand);
    // CMYK without a profile (or with one the library refused) is taken as the plain formula
    // gives it.
    if (!isSrgbOrGrey(MagickGetImageColorspace(wand)))
        converted =
            MagickTransformImageColorspace(wand, sRGBColorspace) != MagickFalse && converted;
    return converted;
}
