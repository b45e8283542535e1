#include "IconEntries.h"

#include "EntryPixels.h"
#include "IconContainer.h"
#include "LibraryWords.h"
#include "Limits.h"

#include <optional>
#include <vector>

namespace {
using magick::Wand;
using worker::Reason;
// A step that went well gives nothing; one that did not gives the picture's answer.
using Refusal = std::optional<Outcome>;

// An icon's directory gives each side one byte, 0 meaning 256: no entry can be larger.
constexpr std::size_t kLargestIconSide = 256;
// Far longer than any size a person types; ImageMagick would cut a longer one short silently.
constexpr std::size_t kLongestGeometry = 64;

std::string dimensions(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// "-resize geometry": the size as ImageMagick parses it for that picture, then its resize. A
// shrunk picture's entries take their sizes from its full size, as convert gives them.
Refusal resizeAsConvertDoes(MagickWand* wand, const std::string& geometry, SeenSize seen) {
    if (geometry.size() > kLongestGeometry || IsGeometry(geometry.c_str()) == MagickFalse)
        return Outcome::failed(Reason::BadRequest, "invalid geometry: " + geometry);
    RectangleInfo size{};
    if (seen.width != 0 && seen.height != 0) {
        size.width = seen.width;
        size.height = seen.height;
        ParseMetaGeometry(geometry.c_str(), &size.x, &size.y, &size.width, &size.height);
    } else {
        ExceptionInfo* unused = AcquireExceptionInfo();
        ParseRegionGeometry(GetImageFromMagickWand(wand), geometry.c_str(), &size, unused);
        DestroyExceptionInfo(unused);
    }
    if (exceedsLimits(size.width, size.height))
        return Outcome::failed(Reason::TooLarge, dimensions(size.width, size.height));
    if (!magick::resizeWithOwnFilter(wand, size.width, size.height))
        return Outcome::failedInLibrary(wandReport(wand), Reason::Failed,
                                        "it could not be resized");
    return std::nullopt;
}

// "-gravity center -extent NxN", with "-background none" before it when the margins are to be
// transparent (otherwise they take the picture's own background, white, as convert's do).
Refusal centreOnSquare(MagickWand* wand, std::uint32_t side, bool transparent) {
    if (exceedsLimits(side, side))
        return Outcome::failed(Reason::TooLarge, dimensions(side, side));
    if (transparent) {
        PixelWand* none = NewPixelWand();
        PixelSetColor(none, "none");
        MagickSetImageBackgroundColor(wand, none);
        DestroyPixelWand(none);
    }
    // Where the picture lands, as ImageMagick centres it: its own rounding, not ours.
    RectangleInfo place{};
    place.width = side;
    place.height = side;
    const Image* image = GetImageFromMagickWand(wand);
    GravityAdjustGeometry(image->columns, image->rows, CenterGravity, &place);
    if (MagickExtentImage(wand, side, side, place.x, place.y) == MagickFalse)
        return Outcome::failedInLibrary(wandReport(wand), Reason::Failed,
                                        "it could not be placed on a square");
    return std::nullopt;
}

// The wand's picture, as it stands, becomes the icon's next entry.
Refusal added(std::vector<IconImage>& icon, MagickWand* entry) {
    const std::size_t width = MagickGetImageWidth(entry);
    const std::size_t height = MagickGetImageHeight(entry);
    if (width > kLargestIconSide || height > kLargestIconSide)
        return Outcome::failed(Reason::TooLarge, dimensions(width, height));
    std::optional<IconImage> pixels = entryPixels(entry);
    if (!pixels)
        return Outcome::failedInLibrary(wandReport(entry), Reason::Failed, "it could not be added");
    icon.push_back(std::move(*pixels));
    return std::nullopt;
}

// One entry: "( -clone 0 -resize G [-gravity center -extent NxN] )".
Refusal addEntry(std::vector<IconImage>& icon, MagickWand* picture,
                 const worker::Request::Entry& entry, bool transparent, SeenSize seen) {
    Wand made(CloneMagickWand(picture));
    if (auto refusal = resizeAsConvertDoes(made.get(), entry.geometry, seen))
        return refusal;
    if (entry.extent != 0)
        if (auto refusal = centreOnSquare(made.get(), entry.extent, transparent))
            return refusal;
    return added(icon, made.get());
}

// The icon's bytes, written in memory: no temporary file, whatever TMPDIR says.
Refusal writeIcon(const std::vector<IconImage>& icon, std::string& bytes) {
    bytes = iconFileBytes(icon, entryPng);
    if (bytes.empty())
        return Outcome::failed(Reason::Failed, "no icon could be written");
    return std::nullopt;
}

} // namespace

Outcome iconOf(const worker::Request& request, Wand read, SeenSize seen, std::string warning) {
    std::vector<IconImage> icon;
    if (request.entries.empty())
        if (auto refusal = added(icon, read.get()))
            return *refusal;
    for (const worker::Request::Entry& entry : request.entries)
        if (auto refusal = addEntry(icon, read.get(), entry, request.transparentBackground, seen))
            return *refusal;
    read.reset();

    std::string bytes;
    if (auto refusal = writeIcon(icon, bytes))
        return *refusal;
    worker::IconAnswer answer{std::move(bytes), std::move(warning)};
    if (!worker::fitsOneFrame(answer))
        return Outcome::failed(Reason::TooLarge, "the icon is larger than an answer may be");
    return Outcome::made(std::move(answer.icon), std::move(answer.warning));
}
