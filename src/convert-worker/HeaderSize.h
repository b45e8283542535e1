#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The size a picture's header says it has, read from its first bytes without a decoder: the
// frame header of a JPEG, the IHDR of a PNG, the larger of a GIF's logical screen and its first
// frame, the info header of a BMP, the VP8, VP8L or VP8X header of a WebP. Nothing for other
// coders (TIFF, HEIC, AVIF keep their size where only a real parser finds it) or when the header
// cannot be found in the bytes.
//
// It lets a picture that claims more than the worker takes on be refused in plain words before
// ImageMagick sees it: a decoder or the system's policy would refuse it too, but in words that do
// not say the picture is too large.
struct ClaimedSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

std::optional<ClaimedSize> claimedSize(const std::string& coder, std::string_view picture);
