/*
 * Decodes a HEIC or AVIF picture shrunk, through a libheif that is opened at run time and whose
 * calls are looked up once into a table of function pointers. shrinkHeif checks that the library
 * loaded and that the picture is worth shrinking, then reads a context and its primary image. It
 * picks the smallest thumbnail that still covers half the wanted size, else the primary. Without
 * alpha it first decodes YCbCr and converts it to RGB row by row in shrinkStored; any layout that
 * path cannot take, and every picture with alpha, is decoded as interleaved RGB instead. Handles
 * owns every libheif object made on the way, and NotShrunk hands the picture back to ImageMagick.
 */
#include "HeifShrinking.h"

#include "Limits.h"
#include "YcbcrRows.h"

#include <libheif/heif.h>

#include <dlfcn.h>

#include <memory>
#include <vector>

namespace {
// The libheif calls used here, looked up once in the library the system has.
struct Heif {
// A member named as the call, of its type. NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRINDLEWICK_HEIF_CALL(name) decltype(&::name) name = nullptr;
    // Each line declares a member whose type is exactly the libheif function's pointer type, null
    // until heif() fills it; a call added here needs a matching look-up in heif().
    BRINDLEWICK_HEIF_CALL(heif_context_alloc)
    BRINDLEWICK_HEIF_CALL(heif_context_free)
    BRINDLEWICK_HEIF_CALL(heif_context_read_from_memory_without_copy)
    BRINDLEWICK_HEIF_CALL(heif_context_get_primary_image_handle)
    BRINDLEWICK_HEIF_CALL(heif_context_set_max_decoding_threads)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_release)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_width)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_height)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_has_alpha_channel)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_luma_bits_per_pixel)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_number_of_thumbnails)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_list_of_thumbnail_IDs)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_thumbnail)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_color_profile_type)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_raw_color_profile_size)
    BRINDLEWICK_HEIF_CALL(heif_image_handle_get_raw_color_profile)
    BRINDLEWICK_HEIF_CALL(heif_decode_image)
    BRINDLEWICK_HEIF_CALL(heif_image_release)
    BRINDLEWICK_HEIF_CALL(heif_image_get_primary_width)
    BRINDLEWICK_HEIF_CALL(heif_image_get_primary_height)
    BRINDLEWICK_HEIF_CALL(heif_image_get_plane_readonly)
    BRINDLEWICK_HEIF_CALL(heif_image_get_colorspace)
    BRINDLEWICK_HEIF_CALL(heif_image_get_chroma_format)
    BRINDLEWICK_HEIF_CALL(heif_image_get_bits_per_pixel_range)
    BRINDLEWICK_HEIF_CALL(heif_image_get_nclx_color_profile)
    BRINDLEWICK_HEIF_CALL(heif_nclx_color_profile_free)
#undef BRINDLEWICK_HEIF_CALL
};

// dlsym's untyped result is cast to the member's own pointer type; a missing symbol leaves the
// member null and gives false.
template <typename Call> bool lookUp(void* library, Call& call, const char* name) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

// libheif, or nothing when the system has none that offers every call.
const Heif* heif() {
    // A function-local static, so the load runs once even with concurrent callers; a failed load
    // stays null for the rest of the process and is never retried. The library is not closed on
    // success, so the pointers stay valid.
    static const std::unique_ptr<Heif> loaded = []() -> std::unique_ptr<Heif> {
        // RTLD_NOW resolves every symbol the library needs at once, so a missing dependency fails
        // here rather than inside a later call; RTLD_LOCAL keeps its symbols from resolving those
        // of libraries opened later.
        void* library = ::dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto calls = std::make_unique<Heif>();
        // The look-up is written before `&& all`, so every call is still looked up after one is
        // missing; the other order would short-circuit and skip the rest.
        bool all = true;
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define BRINDLEWICK_HEIF_LOOK_UP(name) all = lookUp(library, calls->name, #name) && all;
        BRINDLEWICK_HEIF_LOOK_UP(heif_context_alloc)
        BRINDLEWICK_HEIF_LOOK_UP(heif_context_free)
        BRINDLEWICK_HEIF_LOOK_UP(heif_context_read_from_memory_without_copy)
        BRINDLEWICK_HEIF_LOOK_UP(heif_context_get_primary_image_handle)
        BRINDLEWICK_HEIF_LOOK_UP(heif_context_set_max_decoding_threads)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_release)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_width)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_height)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_has_alpha_channel)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_luma_bits_per_pixel)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_number_of_thumbnails)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_list_of_thumbnail_IDs)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_thumbnail)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_color_profile_type)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_raw_color_profile_size)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_handle_get_raw_color_profile)
        BRINDLEWICK_HEIF_LOOK_UP(heif_decode_image)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_release)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_primary_width)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_primary_height)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_plane_readonly)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_colorspace)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_chroma_format)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_bits_per_pixel_range)
        BRINDLEWICK_HEIF_LOOK_UP(heif_image_get_nclx_color_profile)
        BRINDLEWICK_HEIF_LOOK_UP(heif_nclx_color_profile_free)
#undef BRINDLEWICK_HEIF_LOOK_UP
        return all ? std::move(calls) : nullptr;
    }();
    // Null when the library is absent or lacks any one of the calls; callers must check before
    // use.
    return loaded.get();
}

// Owns the libheif objects of one picture. The destructor releases them in the reverse of the
// order they are made: image, then the handles, then the context. Copying is deleted so that
// nothing is released twice.
struct Handles {
    const Heif& heif;
    heif_context* context = nullptr;
    heif_image_handle* primary = nullptr;
    heif_image_handle* thumbnail = nullptr;
    heif_image* image = nullptr;
    explicit Handles(const Heif& calls) : heif(calls) {}
    ~Handles() {
        if (image)
            heif.heif_image_release(image);
        if (thumbnail)
            heif.heif_image_handle_release(thumbnail);
        if (primary)
            heif.heif_image_handle_release(primary);
        if (context)
            heif.heif_context_free(context);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
};

// Both sides must reach the wanted size: 320 x 240 passes against 160 x 120, while 320 x 100 does
// not.
bool atLeast(int width, int height, WantedSize wanted) {
    return std::uint32_t(width) >= wanted.width && std::uint32_t(height) >= wanted.height;
}

// The smallest thumbnail that still holds the size wanted, or nothing.
heif_image_handle* largeEnoughThumbnail(const Heif& heif, heif_image_handle* primary,
                                        WantedSize wanted) {
    const int count = heif.heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0)
        return nullptr;
    // Sized to the count, but the loop walks only as many IDs as libheif says it listed.
    std::vector<heif_item_id> ids(static_cast<std::size_t>(count));
    const int listed = heif.heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    heif_image_handle* best = nullptr;
    for (int k = 0; k < listed; ++k) {
        heif_image_handle* thumbnail = nullptr;
        // A thumbnail libheif cannot open is skipped rather than failing the picture.
        if (heif.heif_image_handle_get_thumbnail(primary, ids[std::size_t(k)], &thumbnail).code !=
            heif_error_Ok)
            continue;
        const int width = heif.heif_image_handle_get_width(thumbnail);
        const int height = heif.heif_image_handle_get_height(thumbnail);
        // Candidates are compared by width alone, and the first of equal widths is kept. With
        // thumbnails of 320 x 240 and 640 x 480 and 160 x 120 wanted, both qualify and 320 x 240
        // is kept. Every handle not kept is released at once, and the caller owns the one
        // returned.
        const bool better = atLeast(width, height, wanted) &&
                            (!best || width < heif.heif_image_handle_get_width(best));
        if (better) {
            if (best)
                heif.heif_image_handle_release(best);
            best = thumbnail;
        } else {
            heif.heif_image_handle_release(thumbnail);
        }
    }
    return best;
}

std::string iccProfileOf(const Heif& heif, heif_image_handle* handle) {
    const heif_color_profile_type type = heif.heif_image_handle_get_color_profile_type(handle);
    // Only an embedded ICC profile is returned; a picture that describes its colour by nclx alone
    // gives an empty string.
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC)
        return {};
    // A profile of size zero, or one that cannot be read, also gives an empty string.
    std::string profile(heif.heif_image_handle_get_raw_color_profile_size(handle), '\0');
    if (profile.empty() ||
        heif.heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
        return {};
    return profile;
}

// The matrix a decoded picture's YCbCr is in: the one its nclx names, else BT.601 at full range,
// as libheif takes it.
std::optional<YcbcrMatrix> matrixOf(const Heif& heif, const heif_image* image, int bits) {
    heif_color_profile_nclx* nclx = nullptr;
    // When the picture carries no nclx profile, or it cannot be fetched, the fallback matrix is
    // used.
    if (heif.heif_image_get_nclx_color_profile(image, &nclx).code != heif_error_Ok || !nclx)
        return ycbcrMatrix(6, true, bits);
    const std::optional<YcbcrMatrix> matrix =
        ycbcrMatrix(int(nclx->matrix_coefficients), nclx->full_range_flag != 0, bits);
    // The nclx copy is freed whatever ycbcrMatrix gave; an empty matrix makes shrinkStored fall
    // back to RGB.
    heif.heif_nclx_color_profile_free(nclx);
    return matrix;
}

// Shrinks a picture decoded as it is stored: YCbCr at 4:2:0, 4:2:2 or 4:4:4, or grey, turned
// into RGB one row at a time. False for any other layout, which is then decoded as RGB.
bool shrinkStored(const Heif& heif, const heif_image* image, WantedSize wanted,
                  ShrunkPicture& shrunk) {
    const heif_colorspace colorspace = heif.heif_image_get_colorspace(image);
    const heif_chroma chroma = heif.heif_image_get_chroma_format(image);
    const bool grey = colorspace == heif_colorspace_monochrome;
    if (!grey &&
        (colorspace != heif_colorspace_YCbCr ||
         (chroma != heif_chroma_420 && chroma != heif_chroma_422 && chroma != heif_chroma_444)))
        return false;
    // The luma's bit depth is taken for the chroma planes and the neutral chroma too.
    const int bits = heif.heif_image_get_bits_per_pixel_range(image, heif_channel_Y);
    const std::optional<YcbcrMatrix> matrix = matrixOf(heif, image, bits);
    const int width = heif.heif_image_get_primary_width(image);
    const int height = heif.heif_image_get_primary_height(image);
    int lumaStride = 0;
    int blueStride = 0;
    int redStride = 0;
    const std::uint8_t* luma =
        heif.heif_image_get_plane_readonly(image, heif_channel_Y, &lumaStride);
    const std::uint8_t* blue =
        grey ? nullptr : heif.heif_image_get_plane_readonly(image, heif_channel_Cb, &blueStride);
    const std::uint8_t* red =
        grey ? nullptr : heif.heif_image_get_plane_readonly(image, heif_channel_Cr, &redStride);
    // Every check is made before the canvas is created, so a false leaves the picture untouched
    // for the RGB decode.
    if (!matrix || width <= 0 || height <= 0 || !luma || (!grey && (!blue || !red)))
        return false;

    shrunk.storedWidth = std::uint32_t(width);
    shrunk.storedHeight = std::uint32_t(height);
    shrunk.canvas.emplace(
        shrunk.storedWidth, shrunk.storedHeight, 3,
        shrinkFactor(shrunk.storedWidth, shrunk.storedHeight, wanted.width, wanted.height));
    // Grey is luma alone: its chroma stands at the middle, which adds nothing.
    std::vector<std::uint16_t> neutral(grey ? std::size_t(width) : 0,
                                       std::uint16_t(1u << (bits - 1)));
    // Only the buffer that matches the depth is filled: bytes of 128 for 8 bits, otherwise 16-bit
    // samples of 1 << (bits - 1), such as 512 for 10 bits. Each is one full row wide, which is why
    // grey rows are never marked half width.
    std::vector<std::uint8_t> neutralBytes(grey && bits == 8 ? std::size_t(width) : 0, 128);
    const void* neutralRow = bits == 8 ? static_cast<const void*>(neutralBytes.data())
                                       : static_cast<const void*>(neutral.data());
    // One row of interleaved Y, Cb and Cr samples, reused for every row.
    std::vector<std::uint16_t> triplets(std::size_t(width) * 3);
    const bool halfHeight = chroma == heif_chroma_420;
    const bool halfWidth = chroma == heif_chroma_420 || chroma == heif_chroma_422;
    for (int y = 0; y < height; ++y) {
        // At 4:2:0 each chroma row serves two luma rows: rows 4 and 5 both read chroma row 2.
        const int c = halfHeight ? y / 2 : y;
        const void* yRow = luma + std::size_t(y) * std::size_t(lumaStride);
        const void* cbRow = grey ? neutralRow : blue + std::size_t(c) * std::size_t(blueStride);
        const void* crRow = grey ? neutralRow : red + std::size_t(c) * std::size_t(redStride);
        interleaveYcbcrRow(bits, yRow, cbRow, crRow, !grey && halfWidth, std::uint32_t(width),
                           triplets.data());
        // The canvas takes the rows one at a time, so the full-size picture is never held as RGB.
        shrunk.canvas->addRow(triplets.data());
    }
    // The rows stay YCbCr until all have been added, and the matrix is applied once, to the
    // canvas's pixels.
    convertYcbcrToRgb(*matrix, shrunk.canvas->pixels());
    return true;
}

// The profile, the turns already made, and the pixels handed over.
Shrinking finished(const Heif& heif, heif_image_handle* chosen, Shrinking& result) {
    // libheif has already applied the container's rotations and mirrors, so the picture is marked
    // upright. The profile is taken from the handle actually decoded.
    result.picture.decodedUpright = true;
    result.picture.iccProfile = iccProfileOf(heif, chosen);
    result.status = Shrinking::Status::Shrunk;
    return std::move(result);
}

// Only an allocation failure counts as out of memory; every other decode error is taken as damage.
// A null message gets fixed words.
Shrinking failedWith(const heif_error& error) {
    return Shrinking::failed(error.code == heif_error_Memory_allocation_error
                                 ? worker::Reason::OutOfMemory
                                 : worker::Reason::Damaged,
                             error.message ? error.message : "libheif could not read it");
}
} // namespace

Shrinking shrinkHeif(std::string_view picture, WantedSize wanted) {
    const Heif* calls = heif();
    // No library, or a zero wanted side, leaves the picture to ImageMagick.
    if (!calls || wanted.width == 0 || wanted.height == 0)
        return Shrinking::notShrunk();
    Handles handles(*calls);
    handles.context = calls->heif_context_alloc();
    if (!handles.context)
        return Shrinking::notShrunk();
    // One thread, as every decoder of the worker: the program runs a worker on each core.
    calls->heif_context_set_max_decoding_threads(handles.context, 1);
    // Read without copying, the context points into `picture`, which must outlive `handles`; both
    // end with this call.
    heif_error error = calls->heif_context_read_from_memory_without_copy(
        handles.context, picture.data(), picture.size(), nullptr);
    if (error.code != heif_error_Ok)
        return Shrinking::notShrunk(); // ImageMagick's decoder says what is wrong, as before
    error = calls->heif_context_get_primary_image_handle(handles.context, &handles.primary);
    if (error.code != heif_error_Ok)
        return Shrinking::notShrunk();
    const int width = calls->heif_image_handle_get_width(handles.primary);
    const int height = calls->heif_image_handle_get_height(handles.primary);
    // A shrink factor below 2 gains too little to be worth it, so such a picture is left to
    // ImageMagick.
    if (width <= 0 || height <= 0 ||
        shrinkFactor(std::uint32_t(width), std::uint32_t(height), wanted.width, wanted.height) < 2)
        return Shrinking::notShrunk();
    // The size limits are checked against the primary image even when a thumbnail will be decoded.
    if (std::optional<std::string> words =
            tooLargeWords(std::uint32_t(width), std::uint32_t(height)))
        return Shrinking::failed(worker::Reason::TooLarge, *words);

    // A thumbnail is taken down to half what is wanted, the size the JPEG decoder is asked for.
    handles.thumbnail =
        largeEnoughThumbnail(*calls, handles.primary, {wanted.width / 2, wanted.height / 2});
    // For 512 x 512 wanted, any thumbnail of at least 256 x 256 can be chosen. The thumbnail stays
    // owned by `handles` either way.
    heif_image_handle* chosen = handles.thumbnail ? handles.thumbnail : handles.primary;
    Shrinking result;
    // Only a picture without alpha tries the YCbCr path, since shrinkStored makes three channels.
    if (calls->heif_image_handle_has_alpha_channel(chosen) == 0) {
        // Without alpha, the picture is taken as phones and most encoders store it, YCbCr with
        // chroma at half the size both ways, which libheif then hands over without a copy.
        error = calls->heif_decode_image(chosen, &handles.image, heif_colorspace_YCbCr,
                                         heif_chroma_420, nullptr);
        if (error.code != heif_error_Ok)
            return failedWith(error);
        // When shrinkStored refuses the layout, the image is released and the pointer cleared
        // before the RGB decode reuses the same member; otherwise the first image would never be
        // released.
        if (shrinkStored(*calls, handles.image, wanted, result.picture))
            return finished(*calls, chosen, result);
        calls->heif_image_release(handles.image);
        handles.image = nullptr;
    }
    const bool alpha = calls->heif_image_handle_has_alpha_channel(chosen) != 0;
    const bool deep = calls->heif_image_handle_get_luma_bits_per_pixel(chosen) > 8;
    // More than 8 bits asks for 16-bit little-endian samples; alpha adds a fourth channel.
    const heif_chroma chroma =
        deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    error = calls->heif_decode_image(chosen, &handles.image, heif_colorspace_RGB, chroma, nullptr);
    if (error.code != heif_error_Ok)
        return failedWith(error);
    const int decodedWidth = calls->heif_image_get_primary_width(handles.image);
    const int decodedHeight = calls->heif_image_get_primary_height(handles.image);
    int stride = 0;
    const std::uint8_t* plane =
        calls->heif_image_get_plane_readonly(handles.image, heif_channel_interleaved, &stride);
    // A decode that succeeds yet gives no plane or no size is taken as damage, not left to
    // ImageMagick.
    if (!plane || decodedWidth <= 0 || decodedHeight <= 0)
        return Shrinking::failed(worker::Reason::Damaged, "libheif gave no pixels");

    ShrunkPicture& shrunk = result.picture;
    shrunk.storedWidth = std::uint32_t(decodedWidth);
    shrunk.storedHeight = std::uint32_t(decodedHeight);
    // The canvas has as many channels as the chroma asked of libheif.
    const int channels = alpha ? 4 : 3;
    shrunk.canvas.emplace(
        shrunk.storedWidth, shrunk.storedHeight, channels,
        shrinkFactor(shrunk.storedWidth, shrunk.storedHeight, wanted.width, wanted.height));
    // More than 8 bits come as that many bits in 16: they are scaled to the full 16.
    const int bits =
        deep ? calls->heif_image_get_bits_per_pixel_range(handles.image, heif_channel_interleaved)
             : 8;
    // The conversion buffer exists only for deep pictures; 8-bit rows go to the canvas straight
    // from libheif's plane.
    std::vector<std::uint16_t> row(deep ? std::size_t(decodedWidth) * channels : 0);
    for (int y = 0; y < decodedHeight; ++y) {
        const std::uint8_t* line = plane + std::size_t(y) * std::size_t(stride);
        if (!deep) {
            shrunk.canvas->addRow(line);
            continue;
        }
        const auto* samples = reinterpret_cast<const std::uint16_t*>(line);
        for (std::size_t k = 0; k < row.size(); ++k)
            row[k] = std::uint16_t((std::uint32_t(samples[k]) * 65535u) / ((1u << bits) - 1));
        shrunk.canvas->addRow(row.data());
    }
    // The canvas made here is handed over with the profile and the upright mark.
    return finished(*calls, chosen, result);
}
