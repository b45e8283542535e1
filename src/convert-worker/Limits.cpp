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

std::optional<std::string> tooLargeWords(std::uint64_t width, std::uint64_t height) {
    if (!exceedsLimits(width, height))
        return std::nullopt;
    std::string words = std::to_string(width) + " x " + std::to_string(height) + ", ";
    const MagickSizeType side = std::min(effectiveLimit(WidthResource, kLargestSide),
                                         effectiveLimit(HeightResource, kLargestSide));
    if (width > side || height > side)
        return words + "wider or taller than " + std::to_string(side) + " pixels";
    const MagickSizeType area = effectiveLimit(AreaResource, kLargestArea);
    return words + "more than " + std::to_string(area / 1000000) + " million pixels";
}

std::optional<std::string> tooWideToWalk(std::uint64_t width, std::uint64_t height) {
    if (width <= kLargestSide && height <= kLargestSide)
        return std::nullopt;
    return std::to_string(width) + " x " + std::to_string(height) + ", wider or taller than " +
           std::to_string(kLargestSide) + " pixels";
}
