#include "Limits.h"

#include "Magick.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr MagickSizeType kMemory = 256ull << 20;
constexpr MagickSizeType kMap = 512ull << 20;
constexpr MagickSizeType kLargestSide = 30000;
constexpr MagickSizeType kLargestArea = 200'000'000; // pixels

MagickSizeType effectiveLimit(ResourceType type, MagickSizeType ours) {
    return std::min(ours, MagickGetResourceLimit(type));
}
} // namespace

void setResourceLimits() {
    if (!std::getenv("MAGICK_THREAD_LIMIT"))
        MagickSetResourceLimit(ThreadResource, 1);
    MagickSetResourceLimit(MemoryResource, kMemory);
    MagickSetResourceLimit(MapResource, kMap);
    MagickSetResourceLimit(DiskResource, 0);
    MagickSetResourceLimit(WidthResource, kLargestSide);
    MagickSetResourceLimit(HeightResource, kLargestSide);
    MagickSetResourceLimit(AreaResource, kLargestArea);
}

bool exceedsLimits(std::uint64_t width, std::uint64_t height) {
    // Both sides are at most kLargestSide once past the first two tests, so the area cannot
    // overflow.
    return width > effectiveLimit(WidthResource, kLargestSide) ||
           height > effectiveLimit(HeightResource, kLargestSide) ||
           width * height > effectiveLimit(AreaResource, kLargestArea);
}
