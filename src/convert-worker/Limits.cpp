/*
 * Sets the worker's ImageMagick resource limits and judges whether a picture's size is beyond
 * them. Each limit is the smaller of this file's constant and the limit the library already holds.
 * A stricter policy or environment value therefore stands both when limits are set and when sizes
 * are judged. tooLargeWords names the side limit when either side is too long and the area limit
 * otherwise; tooWideToWalk uses only this file's own side limit.
 */
#include "Limits.h"

#include "Magick.h"

#include "convert/TooLargeWords.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Sizes in bytes: 256 MiB of memory and 512 MiB of map.
constexpr MagickSizeType kMemory = 256ull << 20;
constexpr MagickSizeType kMap = 512ull << 20;
constexpr MagickSizeType kLargestSide = 30000;
constexpr MagickSizeType kLargestArea = 200'000'000; // pixels

// MagickGetResourceLimit gives the limit in force now, so a policy memory limit of 128 MiB yields
// 128 MiB rather than kMemory.
MagickSizeType effectiveLimit(ResourceType type, MagickSizeType ours) {
    return std::min(ours, MagickGetResourceLimit(type));
}
} // namespace

void setResourceLimits() {
    if (!std::getenv("MAGICK_THREAD_LIMIT"))
        MagickSetResourceLimit(ThreadResource, 1);
    // A lower limit the environment set (MAGICK_MEMORY_LIMIT, MAGICK_MAP_LIMIT) stands.
    MagickSetResourceLimit(MemoryResource, effectiveLimit(MemoryResource, kMemory));
    MagickSetResourceLimit(MapResource, effectiveLimit(MapResource, kMap));
    MagickSetResourceLimit(DiskResource, 0); // until DiskCacheFolder gives it a place
    MagickSetResourceLimit(WidthResource, kLargestSide);
    MagickSetResourceLimit(HeightResource, kLargestSide);
    MagickSetResourceLimit(AreaResource, kLargestArea);
}

// A picture of 20000 by 20000 passes both side tests against 30000 but has 400,000,000 pixels,
// twice the area limit.
bool exceedsLimits(std::uint64_t width, std::uint64_t height) {
    // Both sides are at most kLargestSide once past the first two tests, so the area cannot
    // overflow.
    return width > effectiveLimit(WidthResource, kLargestSide) ||
           height > effectiveLimit(HeightResource, kLargestSide) ||
           width * height > effectiveLimit(AreaResource, kLargestArea);
}

std::optional<std::string> tooLargeWords(std::uint64_t width, std::uint64_t height) {
    if (!exceedsLimits(width, height))
        return std::nullopt;
    const MagickSizeType side = std::min(effectiveLimit(WidthResource, kLargestSide),
                                         effectiveLimit(HeightResource, kLargestSide));
    // A picture of 40000 x 100 names the side limit; one of 25000 x 25000, at 625,000,000 pixels,
    // names the area limit.
    if (width > side || height > side)
        return worker::tooLargeWords(width, height, worker::SizeLimit::Side, side);
    return worker::tooLargeWords(width, height, worker::SizeLimit::Area,
                                 effectiveLimit(AreaResource, kLargestArea));
}

std::optional<std::string> tooWideToWalk(std::uint64_t width, std::uint64_t height) {
    // Compares with kLargestSide alone, so a stricter policy side limit does not make a picture
    // count here.
    if (width <= kLargestSide && height <= kLargestSide)
        return std::nullopt;
    return worker::tooLargeWords(width, height, worker::SizeLimit::Side, kLargestSide);
}
