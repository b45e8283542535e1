#include "IconMaker.h"

#include "AsSeen.h"
#include "DiskCacheFolder.h"
#include "FileStream.h"
#include "HeaderSize.h"
#include "HeifShrinking.h"
#include "IconEntries.h"
#include "LibraryWords.h"
#include "Limits.h"
#include "Magick.h"
#include "PngShrinking.h"
#include "ShrunkPicture.h"
#include "TiffShrinking.h"

#include "convert/PictureFormat.h"

#include <new>
#include <optional>
#include <vector>

namespace {
using magick::Wand;
using worker::Reason;
// A step that went well gives nothing; one that did not gives the picture's answer.
using Refusal = std::optional<Outcome>;

// A picture goes to a decoder only when its first bytes say the same coder as the request.
Refusal refusedCoder(const std::string& coder, std::string_view picture) {
    if (picture.empty())
        return Outcome::failed(Reason::NotAPicture, "it is empty");
    const char* sniffed = worker::coderFor(picture.data(), picture.size());
    if (!sniffed)
        return Outcome::failed(Reason::NotAPicture,
                               "it does not begin like any picture Brindlewick reads");
    if (coder != sniffed)
        return Outcome::failed(Reason::NotAPicture, std::string("it begins like a ") + sniffed +
                                                        " picture, not " + coder);
    return std::nullopt;
}

// True when ImageMagick can decode the coder at all. A coder the worker reads that it cannot is
// a set-up that lost its coder modules (installed elsewhere, or a MAGICK_CODER_MODULE_PATH that
// points where there are none), which every picture of that format fails on alike.
bool hasDecoder(const std::string& coder) {
    ExceptionInfo* unused = AcquireExceptionInfo();
    const MagickInfo* info = GetMagickInfo(coder.c_str(), unused);
    DestroyExceptionInfo(unused);
    return info != nullptr && GetImageDecoder(info) != nullptr;
}

// A read the library refused with "no decode delegate" for a coder the first bytes confirmed
// is told as ImageMagick's set-up when it has no decoder for that coder at all; a decoder that
// is there and misses a delegate of its own (a TIFF's compression, say) is the picture's matter.
Refusal refusedForSetUp(const LibraryReport& report, const std::string& coder) {
    if (report.severity != MissingDelegateError || hasDecoder(coder))
        return std::nullopt;
    return Outcome::failed(Reason::CoderMissing,
                           coder + ": " +
                               (report.words.empty() ? "it has no decoder for it" : report.words));
}

// The coder goes in the name ("JPEG:"): a format given with MagickSetFormat still lets
// ImageMagick 6 ping by the bytes, and a named one is the only decoder it tries, for pinging
// and reading alike. "[0]" keeps to the first frame of a GIF, TIFF or WebP that has several.
void readOnlyAs(MagickWand* wand, const std::string& coder) {
    MagickSetFilename(wand, (coder + ":[0]").c_str());
}

// The library refused the picture for its size (the system's policy on width, height or area,
// or a decoder's own limit) rather than for what is in it.
bool refusedForSize(const LibraryReport& report) {
    return report.severity == ResourceLimitError ||
           report.words.find("exceeds limit") != std::string::npos ||
           report.words.find("exceeds user limit") != std::string::npos;
}

// True when a picture of that size may need more memory for its pixels than ImageMagick may
// use: it keeps up to five channels of a Quantum for each pixel (the colours, alpha, a palette's
// index), and while it regrows the pixel cache (for a gray PNG's palette, after decoding has
// begun) it holds the old one and the new one for a moment.
bool pixelsMayOutgrowMemory(std::uint64_t width, std::uint64_t height) {
    const long double bytes = 2.0L * width * height * 5 * sizeof(Quantum);
    return bytes > static_cast<long double>(MagickGetResourceLimit(MemoryResource));
}

// The size the JPEG decoder gives a picture of width x height when asked for at least the hint:
// ImageMagick asks libjpeg for 1/n, n the whole times the hint fits in the picture's shorter
// ratio, and libjpeg takes the nearest of its eighths that is no smaller.
ClaimedSize jpegScaledSize(std::uint64_t width, std::uint64_t height, std::uint32_t hintWidth,
                           std::uint32_t hintHeight) {
    if (hintWidth == 0 || hintHeight == 0)
        return {width, height};
    const std::uint64_t denominator = std::min(width / hintWidth, height / hintHeight);
    if (denominator <= 1)
        return {width, height};
    const std::uint64_t eighths = std::max<std::uint64_t>(1, (8 + denominator - 1) / denominator);
    return {(width * eighths + 7) / 8, (height * eighths + 7) / 8};
}

// True when the JPEG decoder will scale the picture down while decoding it.
bool decodedScaled(const worker::Request& request) {
    return request.coder == "JPEG" && request.hintWidth != 0 && request.hintHeight != 0;
}

// The size the decoder will give a picture of width x height: a JPEG's scaled one, else its
// own. The picture's orientation may not be known yet: the larger side of the hint stands for
// both, which can only make the decoded size larger than it will be.
ClaimedSize decodedSize(const worker::Request& request, std::uint64_t width, std::uint64_t height) {
    if (!decodedScaled(request))
        return {width, height};
    const std::uint32_t hint = std::max(request.hintWidth, request.hintHeight);
    return jpegScaledSize(width, height, hint, hint);
}

// The words for a picture too large to take on: a JPEG that is decoded scaled is held to the
// limits at the size it is decoded at, and at its full size only to the widest side the worker
// walks through at all (the decoder still reads every block of it).
std::optional<std::string> tooLargeToRead(const worker::Request& request, std::uint64_t width,
                                          std::uint64_t height) {
    if (!decodedScaled(request))
        return tooLargeWords(width, height);
    if (auto words = tooWideToWalk(width, height))
        return words;
    const ClaimedSize scaled = decodedSize(request, width, height);
    if (exceedsLimits(scaled.width, scaled.height))
        return tooLargeWords(width, height);
    return std::nullopt;
}

// What the header says before anything is decoded.
struct Pinged {
    std::size_t width = 0;
    std::size_t height = 0;
    OrientationType orientation = UndefinedOrientation;
};

// The picture's size from its header alone, before a single pixel is decoded: a header that
// claims 60000 x 60000 costs nothing. The header is read here first, so that a size the library
// would refuse in words of its own is called too large with its numbers.
Refusal refusedSize(const worker::Request& request, std::string_view picture, Pinged& pinged) {
    const std::string& coder = request.coder;
    const std::optional<ClaimedSize> claimed = claimedSize(coder, picture);
    if (claimed)
        if (auto words = tooLargeToRead(request, claimed->width, claimed->height))
            return Outcome::failed(Reason::TooLarge, *words);
    Wand wand = magick::newWand();
    readOnlyAs(wand.get(), coder);
    const bool read =
        MagickPingImageBlob(wand.get(), picture.data(), picture.size()) != MagickFalse;
    const LibraryReport report = readingReport(wand.get());
    if (!read || report.isError()) {
        if (refusedForSize(report))
            return Outcome::failed(Reason::TooLargeForLimits, report.words);
        if (auto setUp = refusedForSetUp(report, coder))
            return setUp;
        return Outcome::failedInLibrary(report, Reason::Damaged,
                                        "no picture could be read from it");
    }
    const std::size_t width = MagickGetImageWidth(wand.get());
    const std::size_t height = MagickGetImageHeight(wand.get());
    if (width == 0 || height == 0)
        return Outcome::failed(Reason::Damaged, "no picture could be read from it");
    if (auto words = tooLargeToRead(request, width, height))
        return Outcome::failed(Reason::TooLarge, *words);
    pinged = {width, height, MagickGetImageOrientation(wand.get())};
    return std::nullopt;
}

// Turns the picture just read upright and into sRGB (see AsSeen.h); `picture` is the bytes it
// was read from, where they are at hand.
Refusal madeAsSeen(MagickWand* wand, const std::string& coder, std::string_view picture,
                   std::string& warning) {
    if (!turnUpright(wand, coder, picture))
        return Outcome::failedInLibrary(wandReport(wand), Reason::Failed,
                                        "it could not be turned upright");
    if (!convertToSrgb(wand)) {
        // A profile the library cannot use leaves the stored numbers, as a viewer without colour
        // management shows them: worth an icon, and worth saying.
        const LibraryReport refused = wandReport(wand);
        if (warning.empty())
            warning = "its colour profile could not be used" +
                      (refused.words.empty() ? std::string() : ": " + refused.words);
        MagickClearException(wand);
    }
    return std::nullopt;
}

// Reads the picture for good, upright and in sRGB. The JPEG decoder may scale it down to the
// hint while decoding, as "-define jpeg:size=WxH" lets it; the hint is for the picture as seen,
// so a picture stored on its side has it turned too. A decoder's warning is kept for the icon's
// answer.
Refusal readPicture(const worker::Request& request, std::string_view picture, const Pinged& pinged,
                    MagickWand* wand, std::string& warning) {
    readOnlyAs(wand, request.coder);
    if (request.coder == "JPEG" && (request.hintWidth != 0 || request.hintHeight != 0)) {
        const bool turned = turnsAQuarter(pinged.orientation);
        const std::uint32_t width = turned ? request.hintHeight : request.hintWidth;
        const std::uint32_t height = turned ? request.hintWidth : request.hintHeight;
        const std::string hint = std::to_string(width) + "x" + std::to_string(height);
        MagickSetOption(wand, "jpeg:size", hint.c_str());
    }
    const bool read = MagickReadImageBlob(wand, picture.data(), picture.size()) != MagickFalse;
    const LibraryReport report = readingReport(wand);
    // A decoder that gives up may still leave an empty picture behind, and say so only on it.
    if (!read || report.isError()) {
        if (refusedForSize(report))
            return Outcome::failed(Reason::TooLargeForLimits, report.words);
        if (auto setUp = refusedForSetUp(report, request.coder))
            return setUp;
        // A decoder that finds something wrong mostly says what; one denied the memory for the
        // pixels the header promised says nothing at all, and so does some damage. Only a
        // picture large enough to need that memory is called too large for it.
        if (report.words.empty() && pixelsMayOutgrowMemory(pinged.width, pinged.height))
            return Outcome::failed(Reason::TooLargeForLimits,
                                   "its " + std::to_string(pinged.width) + " x " +
                                       std::to_string(pinged.height) +
                                       " pixels do not fit in the memory ImageMagick may use");
        return Outcome::failedInLibrary(report, Reason::Damaged,
                                        "no picture could be read from it");
    }
    if (MagickGetImageWidth(wand) == 0 || MagickGetImageHeight(wand) == 0)
        return Outcome::failed(Reason::Damaged, "no picture could be read from it");
    if (report.isWarning())
        warning = report.words;
    MagickClearException(wand);
    return madeAsSeen(wand, request.coder, picture, warning);
}

// The icon of a picture a decoder of our own read shrunk.
Outcome iconOfShrunk(const worker::Request& request, Shrinking& shrinking) {
    if (shrinking.status == Shrinking::Status::Failed)
        return Outcome::failed(shrinking.reason, shrinking.words);
    ShrunkPicture& shrunk = shrinking.picture;
    Wand read = magick::newWand();
    if (!constituteShrunk(shrunk, read.get()))
        return Outcome::failedInLibrary(wandReport(read.get()), Reason::OutOfMemory,
                                        "its pixels could not be handed to ImageMagick");
    shrunk.canvas.reset();
    const bool turned = turnsAQuarter(OrientationType(shrunk.orientation));
    const SeenSize seen{turned ? shrunk.storedHeight : shrunk.storedWidth,
                        turned ? shrunk.storedWidth : shrunk.storedHeight};
    std::string warning;
    if (auto refusal = madeAsSeen(read.get(), request.coder, {}, warning))
        return *refusal;
    return iconOf(request, std::move(read), seen, std::move(warning));
}

// What a picture read shrunk keeps at least: twice the hint (four times the largest entry). From
// there ImageMagick's own filter makes each entry within a level or two of what it makes from
// the full picture; at the hint alone sharp edges came out up to 20 levels apart.
WantedSize wantedBy(const worker::Request& request) {
    return {2 * request.hintWidth, 2 * request.hintHeight};
}

Outcome iconFor(const worker::Request& request, std::string_view picture) {
    if (auto refusal = refusedCoder(request.coder, picture))
        return *refusal;
    if (request.coder == "HEIC" || request.coder == "AVIF") {
        Shrinking shrinking = shrinkHeif(picture, wantedBy(request));
        if (shrinking.status != Shrinking::Status::NotShrunk)
            return iconOfShrunk(request, shrinking);
    }
    Pinged pinged;
    if (auto refusal = refusedSize(request, picture, pinged))
        return *refusal;
    // The last resort for a picture no decoder of ours shrinks: the disk, where memory may not
    // do. Made before the wand, so that it outlives the pixels kept in it.
    std::optional<DiskCacheFolder> disk;
    const ClaimedSize decoded = decodedSize(request, pinged.width, pinged.height);
    if (pixelsMayOutgrowMemory(decoded.width, decoded.height))
        disk.emplace();
    Wand read = magick::newWand();
    std::string warning;
    if (auto refusal = readPicture(request, picture, pinged, read.get(), warning))
        return *refusal;
    return iconOf(request, std::move(read), {}, std::move(warning));
}

std::optional<Outcome> iconFromFile(const worker::Request& request, int file) {
    FileStream stream(file);
    char head[64];
    const std::size_t got = stream.read(head, sizeof head);
    stream.seek(0);
    const char* sniffed = worker::coderFor(head, got);
    if (!sniffed || request.coder != sniffed)
        return std::nullopt; // refused with the reason the whole bytes give
    Shrinking shrinking;
    if (request.coder == "PNG")
        shrinking = shrinkPng(stream, wantedBy(request));
    else if (request.coder == "TIFF")
        shrinking = shrinkTiff(stream, wantedBy(request));
    if (!stream.problem().empty())
        return Outcome::failed(Reason::Unreadable, stream.problem());
    if (shrinking.status == Shrinking::Status::NotShrunk)
        return std::nullopt;
    return iconOfShrunk(request, shrinking);
}
} // namespace

Outcome Outcome::failedInLibrary(const LibraryReport& report, Reason otherwise,
                                 const char* unsaid) {
    return Outcome::failed(report.isResourceLimit() ? Reason::OutOfMemory : otherwise,
                           report.words.empty() ? unsaid : report.words);
}

Outcome Outcome::made(std::string icon, std::string warning) {
    Outcome outcome;
    outcome.converted = true;
    outcome.icon = std::move(icon);
    outcome.warning = std::move(warning);
    return outcome;
}

Outcome Outcome::failed(worker::Reason reason, std::string words) {
    Outcome outcome;
    outcome.reason = reason;
    outcome.words = std::move(words);
    return outcome;
}

std::string Outcome::frame() const {
    if (converted)
        return worker::encodeIcon({icon, warning});
    return worker::encodeFailure({reason, words});
}

Outcome makeIcon(const worker::Request& request, std::string_view picture) {
    try {
        return iconFor(request, picture);
    } catch (const std::bad_alloc&) {
        return Outcome::failed(Reason::OutOfMemory, "there was not enough memory");
    }
}

std::optional<Outcome> makeIconFromFile(const worker::Request& request, int file) {
    try {
        return iconFromFile(request, file);
    } catch (const std::bad_alloc&) {
        return Outcome::failed(Reason::OutOfMemory, "there was not enough memory");
    }
}
