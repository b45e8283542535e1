/*
 * Decodes a TIFF through libtiff's RGBA reader one strip or tile band at a time, feeding each row
 * into a ShrinkingCanvas. libtiff reads through a FileStream via callbacks that seek and read on
 * it. Checks run first, and any that fails returns notShrunk so ImageMagick reads the file
 * instead: photometric, size, factor, layout and band size. A libtiff failure after those checks
 * returns Damaged with libtiff's first error message.
 */
#include "TiffShrinking.h"

#include "AsSeen.h"
#include "Limits.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// A band larger than this is not read whole: a picture stored as one compressed strip goes to
// ImageMagick instead.
constexpr std::uint64_t kLargestBand = 64u << 20;

// The handle is the FileStream given to TIFFClientOpenExt.
FileStream& streamOf(thandle_t handle) {
    return *static_cast<FileStream*>(handle);
}

// A negative size is refused with -1; otherwise the count the stream reports is returned.
tmsize_t readFile(thandle_t handle, void* into, tmsize_t size) {
    return size < 0 ? -1 : tmsize_t(streamOf(handle).read(into, std::size_t(size)));
}

// The file is opened for reading only, so every write fails.
tmsize_t refuseWrite(thandle_t, void*, tmsize_t) {
    return -1;
}

// Turns SEEK_CUR and SEEK_END into an absolute offset from the stream's position or size. SEEK_SET
// takes the offset as given. The new offset is returned.
toff_t seekFile(thandle_t handle, toff_t offset, int whence) {
    FileStream& file = streamOf(handle);
    std::uint64_t to = offset;
    if (whence == SEEK_CUR)
        to = file.offset() + offset;
    else if (whence == SEEK_END)
        to = file.size() + offset;
    file.seek(to);
    return to;
}

// The stream belongs to the caller, so closing the TIFF leaves it open.
int closeNothing(thandle_t) {
    return 0;
}

toff_t fileSize(thandle_t handle) {
    return streamOf(handle).size();
}

// Keeps only the first message, cut to 511 characters, so a later error cannot overwrite the first
// one.
int keepError(TIFF*, void* userData, const char*, const char* format, va_list arguments) {
    auto* error = static_cast<std::string*>(userData);
    if (error->empty()) {
        char words[512];
        std::vsnprintf(words, sizeof words, format, arguments);
        *error = words;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Closes the TIFF on every return path.
struct TiffCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// TIFFRGBAImageEnd runs only if TIFFRGBAImageBegin succeeded, which begun records.
struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    ~RgbaImage() {
        if (begun)
            TIFFRGBAImageEnd(&image);
    }
};

// libtiff's own first error is preferred over the fixed words.
Shrinking damaged(const std::string& error, const char* otherwise) {
    return Shrinking::failed(worker::Reason::Damaged, error.empty() ? otherwise : error);
}
} // namespace

Shrinking shrinkTiff(FileStream& file, WantedSize wanted) {
    std::string error;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &error);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    // Caps any single libtiff allocation at kLargestBand, so an oversized strip fails inside
    // libtiff instead of being allocated.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kLargestBand));
    // "m": no memory mapping; "h": the header only, the first directory is read next.
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("picture", "rm", &file, readFile,
                                                             refuseWrite, seekFile, closeNothing,
                                                             fileSize, nullptr, nullptr, options));
    TIFFOpenOptionsFree(options);
    if (!tiff)
        return damaged(error, "the TIFF could not be read");

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    // A missing photometric tag, CMYK, or a missing or zero size goes to ImageMagick.
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) ||
        photometric == PHOTOMETRIC_SEPARATED || width == 0 || height == 0)
        return Shrinking::notShrunk();
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    if (orientation < ORIENTATION_TOPLEFT || orientation > ORIENTATION_LEFTBOT)
        orientation = ORIENTATION_TOPLEFT;
    // The wanted size is upright, so for a quarter turn its sides swap: stored 6000 x 4000 with
    // wanted 300 x 200 gives min(6000/200, 4000/300) = 13.
    const bool turned = turnsAQuarter(OrientationType(orientation));
    const std::uint32_t factor = shrinkFactor(width, height, turned ? wanted.height : wanted.width,
                                              turned ? wanted.width : wanted.height);
    if (factor < 2)
        return Shrinking::notShrunk();
    // The size limit is checked only once shrinking is chosen, and a picture over it fails here.
    if (std::optional<std::string> words = tooLargeWords(width, height))
        return Shrinking::failed(worker::Reason::TooLarge, *words);

    char refusal[1024] = {};
    if (!TIFFRGBAImageOK(tiff.get(), refusal))
        return Shrinking::notShrunk(); // a layout only ImageMagick's decoder may know
    std::uint32_t band = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &band);
    // The band is the tile height, or the rows per strip, clamped to 1..height. At 10000 columns,
    // a 2000-row band needs 80,000,000 bytes of packed pixels, more than 64 MiB, so the TIFF is
    // left to ImageMagick.
    band = std::max<std::uint32_t>(1, std::min(band, height));
    if (std::uint64_t(band) * width * 4 > kLargestBand)
        return Shrinking::notShrunk();

    RgbaImage rgba;
    // A TIFF that failed TIFFRGBAImageBegin has already passed TIFFRGBAImageOK, so it counts as
    // damaged rather than unsupported.
    if (!TIFFRGBAImageBegin(&rgba.image, tiff.get(), 0, refusal))
        return damaged(error, refusal);
    rgba.begun = true;
    // The rows as they are stored; the turn is made once the picture is small.
    rgba.image.req_orientation = rgba.image.orientation;
    const bool alpha = rgba.image.alpha != 0;
    std::uint16_t samples = 1;
    std::uint16_t extraSamples = 0;
    std::uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_EXTRASAMPLES, &extraSamples, &extraKinds);
    // Grey means exactly one colour sample besides the extra samples. In that case only the red
    // byte of each packed pixel is kept, as the single grey sample.
    const bool grey =
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
        samples - extraSamples == 1;
    const int channels = (grey ? 1 : 3) + (alpha ? 1 : 0);

    Shrinking result;
    ShrunkPicture& picture = result.picture;
    std::uint32_t profileLength = 0;
    void* profile = nullptr;
    // Copied because the profile's bytes belong to the TIFF, which is closed on return.
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile &&
        profileLength > 0)
        picture.iccProfile.assign(static_cast<const char*>(profile), profileLength);
    picture.storedWidth = width;
    picture.storedHeight = height;
    picture.orientation = orientation;
    picture.decodedAsPalette = photometric == PHOTOMETRIC_PALETTE;
    picture.canvas.emplace(width, height, channels, factor);

    // raster holds one band of packed 32-bit pixels; row holds one row in the canvas's channel
    // layout.
    std::vector<std::uint32_t> raster(std::size_t(band) * width);
    std::vector<std::uint8_t> row(std::size_t(width) * std::size_t(channels));
    for (std::uint32_t top = 0; top < height; top += band) {
        const std::uint32_t rows = std::min(band, height - top);
        // row_offset selects the band's first row; TIFFRGBAImageGet reads the given number of rows
        // from there.
        rgba.image.row_offset = int(top);
        rgba.image.col_offset = 0;
        // A failure partway through returns Damaged, and the partly filled canvas is dropped with
        // the result.
        if (!TIFFRGBAImageGet(&rgba.image, raster.data(), width, rows))
            return damaged(error, "the TIFF's pixels could not be read");
        for (std::uint32_t y = 0; y < rows; ++y) {
            const std::uint32_t* packed = raster.data() + std::size_t(y) * width;
            std::uint8_t* out = row.data();
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint32_t pixel = packed[x];
                *out++ = std::uint8_t(TIFFGetR(pixel));
                if (!grey) {
                    *out++ = std::uint8_t(TIFFGetG(pixel));
                    *out++ = std::uint8_t(TIFFGetB(pixel));
                }
                if (alpha)
                    *out++ = std::uint8_t(TIFFGetA(pixel));
            }
            // libtiff gives colours multiplied by their alpha, whichever way they are stored.
            picture.canvas->addRow(row.data(), alpha);
        }
    }
    // Shrunk is returned only after every band was added, so the canvas is complete.
    result.status = Shrinking::Status::Shrunk;
    return result;
}
