/*
 * Reads a non-interlaced PNG from its open file through libpng, one row at a time, adding each row
 * to a shrinking canvas so the whole picture is never held. shrinkPng creates the libpng handles:
 * reads come through readFromFile, and errors go through keepError, which records the first
 * message and jumps back into readShrunk. readShrunk returns false without setting a status when
 * the PNG is interlaced, would shrink by less than 2, or has an unexpected channel count. It sets
 * a failure for a size beyond the limits or a libpng error.
 */
#include "PngShrinking.h"

#include "AsSeen.h"
#include "Limits.h"
#include "PngOrientation.h"

#include <png.h>

#include <csetjmp>
#include <optional>
#include <string>
#include <vector>

namespace {
struct PngReading {
    FileStream* file = nullptr;
    std::string error;
};

void readFromFile(png_structp png, png_bytep into, png_size_t size) {
    auto* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    // A short read means the file ended or the FileStream met a problem; png_error never returns,
    // so libpng never treats a partly filled buffer as data.
    if (reading->file->read(into, size) != size)
        png_error(png, reading->file->problem().empty() ? "the file ends too soon"
                                                        : reading->file->problem().c_str());
}

void keepError(png_structp png, png_const_charp message) {
    auto* reading = static_cast<PngReading*>(png_get_error_ptr(png));
    // Only the first message is kept, so the one reported is the one that stopped the reading.
    if (reading->error.empty())
        reading->error = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The handles live in shrinkPng's frame, so they are freed however the reading ends, including
    // after a longjmp out of readShrunk.
    ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The orientation an eXIf chunk read before the pixels gives, 0 for none.
int exifChunkOrientation(png_structp png, png_infop info) {
    png_uint_32 length = 0;
    png_bytep exif = nullptr;
    // png_read_info stops at the first IDAT, so only an eXIf chunk before the pixels counts; a
    // malformed block gives 0, as none does.
    if (png_get_eXIf_1(png, info, &length, &exif) == 0 || exif == nullptr || length == 0)
        return 0;
    return exifOrientation({reinterpret_cast<const char*>(exif), length}).value_or(0);
}

// The reading itself, in a frame of its own: png_error jumps back to the setjmp here, and every
// C++ object that outlives the jump (the result, the row) belongs to the caller.
bool readShrunk(PngHandles& handles, PngReading& reading, WantedSize wanted, Shrinking& result,
                std::vector<unsigned char>& row) {
    // Returns non-zero when keepError jumps back, which is why the result and row live in the
    // caller's frame and survive the jump.
    if (setjmp(png_jmpbuf(handles.png))) {
        result =
            Shrinking::failed(worker::Reason::Damaged,
                              reading.error.empty() ? "the PNG could not be read" : reading.error);
        return false;
    }
    png_set_read_fn(handles.png, &reading, readFromFile);
    // The size is checked against the limits below, before a single row is decoded.
    png_set_user_limits(handles.png, 0x7fffffff, 0x7fffffff);
    // Each chunk's allocation, such as an iCCP profile or an eXIf block, is capped at 64 MiB,
    // whatever length the file claims.
    png_set_chunk_malloc_max(handles.png, 64u << 20);
    png_read_info(handles.png, handles.info);

    const png_uint_32 width = png_get_image_width(handles.png, handles.info);
    const png_uint_32 height = png_get_image_height(handles.png, handles.info);
    if (png_get_interlace_type(handles.png, handles.info) != PNG_INTERLACE_NONE)
        return false;
    const int orientation = exifChunkOrientation(handles.png, handles.info);
    // When the orientation turns the picture a quarter, the wanted sides are swapped before they
    // are compared with the stored sides.
    const bool turned = turnsAQuarter(OrientationType(orientation));
    const std::uint32_t factor = shrinkFactor(width, height, turned ? wanted.height : wanted.width,
                                              turned ? wanted.width : wanted.height);
    // Too small a gain: false with no status lets the caller read the picture whole.
    if (factor < 2)
        return false;
    // The limits apply to the stored size and are checked before any row is decoded.
    if (std::optional<std::string> words = tooLargeWords(width, height)) {
        result = Shrinking::failed(worker::Reason::TooLarge, *words);
        return false;
    }

    const int colourType = png_get_color_type(handles.png, handles.info);
    // Recorded before png_set_expand turns palette and low-depth grey pictures into plain grey or
    // RGB samples.
    result.picture.decodedAsPalette =
        colourType == PNG_COLOR_TYPE_PALETTE ||
        (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(handles.png, handles.info) <= 8);

    // Every kind of PNG becomes grey or RGB, with alpha where it has any transparency, in
    // 8 or 16 bits of host order.
    png_set_expand(handles.png);
    if (png_get_bit_depth(handles.png, handles.info) == 16)
        png_set_swap(handles.png);
    // The transformations take effect only here, so the channel count, depth and row size are read
    // after this call.
    png_read_update_info(handles.png, handles.info);
    const int channels = png_get_channels(handles.png, handles.info);
    const bool sixteen = png_get_bit_depth(handles.png, handles.info) == 16;
    if (channels < 1 || channels > 4)
        return false;

    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(handles.png, handles.info, &name, &compression, &profile, &profileLength) &&
        profile && profileLength > 0)
        result.picture.iccProfile.assign(reinterpret_cast<const char*>(profile), profileLength);

    result.picture.storedWidth = width;
    result.picture.storedHeight = height;
    result.picture.orientation = orientation;
    // The canvas takes the stored size and the factor; each png_read_row decodes the next row from
    // top to bottom into the reused buffer.
    result.picture.canvas.emplace(width, height, channels, factor);
    row.resize(png_get_rowbytes(handles.png, handles.info));
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(handles.png, row.data(), nullptr);
        if (sixteen)
            result.picture.canvas->addRow(reinterpret_cast<const std::uint16_t*>(row.data()));
        else
            result.picture.canvas->addRow(row.data());
    }
    // Set only after every row has been added.
    result.status = Shrinking::Status::Shrunk;
    return true;
}
} // namespace

Shrinking shrinkPng(FileStream& file, WantedSize wanted) {
    PngReading reading;
    reading.file = &file;
    PngHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, keepError, ignoreWarning);
    // info is created inside the condition; a failure of either creation counts as out of memory,
    // and PngHandles frees whatever was made.
    if (!handles.png || !(handles.info = png_create_info_struct(handles.png)))
        return Shrinking::failed(worker::Reason::OutOfMemory, "there was not enough memory");
    Shrinking result;
    std::vector<unsigned char> row;
    // The return value is not needed: result already holds a shrunk picture, a failure, or its
    // default status when the PNG is to be read whole.
    readShrunk(handles, reading, wanted, result, row);
    return result;
}
