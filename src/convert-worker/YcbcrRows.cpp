/*
 * Turns planar YCbCr rows of 8 to 16 bits into interleaved 16-bit triplets, then into RGB in
 * place. ycbcrMatrix gives the luma weights for a matrix-coefficients code. interleaveYcbcrRow
 * widens each row's three planes. convertYcbcrToRgb undoes the 16-bit scaling, then applies the
 * range and the matrix.
 */
#include "YcbcrRows.h"

#include <algorithm>
#include <cmath>

// Depths outside 8..16 and unlisted codes give nothing. Codes 2, 5 and 6 keep YcbcrMatrix's
// default weights.
std::optional<YcbcrMatrix> ycbcrMatrix(int matrixCoefficients, bool fullRange, int bits) {
    if (bits < 8 || bits > 16)
        return std::nullopt;
    YcbcrMatrix matrix;
    matrix.fullRange = fullRange;
    matrix.bits = bits;
    switch (matrixCoefficients) {
    case 1: // BT.709
        matrix.redWeight = 0.2126;
        matrix.blueWeight = 0.0722;
        return matrix;
    case 2: // unspecified: libheif takes BT.601
    case 5: // BT.470 B/G
    case 6: // BT.601
        return matrix;
    case 9: // BT.2020, non-constant luminance
        matrix.redWeight = 0.2627;
        matrix.blueWeight = 0.0593;
        return matrix;
    default:
        return std::nullopt;
    }
}

namespace {
std::uint32_t sampleAt(const void* row, std::uint32_t index, int bits) {
    if (bits == 8)
        return static_cast<const std::uint8_t*>(row)[index];
    return static_cast<const std::uint16_t*>(row)[index];
}
} // namespace

// With halfWidthChroma, columns x and x+1 share chroma sample x/2. Depths above 8 are clamped and
// scaled: 10-bit 1023 becomes 65535, and 512 becomes 512*65535/1023 = 32799. The product stays
// within 32 bits even at 16 bits.
void interleaveYcbcrRow(int bits, const void* luma, const void* blueDifference,
                        const void* redDifference, bool halfWidthChroma, std::uint32_t width,
                        std::uint16_t* triplets) {
    const std::uint32_t most = (1u << bits) - 1;
    const auto sixteen = [&](std::uint32_t value) {
        return std::uint16_t(bits == 8 ? value * 257u : (std::min(value, most) * 65535u) / most);
    };
    std::uint16_t* out = triplets;
    for (std::uint32_t x = 0; x < width; ++x, out += 3) {
        const std::uint32_t c = halfWidthChroma ? x / 2 : x;
        out[0] = sixteen(sampleAt(luma, x, bits));
        out[1] = sixteen(sampleAt(blueDifference, c, bits));
        out[2] = sixteen(sampleAt(redDifference, c, bits));
    }
}

void convertYcbcrToRgb(const YcbcrMatrix& matrix, std::vector<std::uint16_t>& triplets) {
    const double most = double((1u << matrix.bits) - 1);
    const double middle = double(1u << (matrix.bits - 1));
    const double step = double(1u << (matrix.bits - 8));
    // Limited range puts black at 16 and white at 235 (chroma 16 to 240), in 8-bit steps.
    const double lumaScale = matrix.fullRange ? 1.0 : most / (219.0 * step);
    const double lumaOffset = matrix.fullRange ? 0.0 : 16.0 * step;
    const double chromaScale = matrix.fullRange ? 1.0 : most / (224.0 * step);
    const double kr = matrix.redWeight;
    const double kb = matrix.blueWeight;
    const double kg = 1.0 - kr - kb;
    const double fromSixteen = most / 65535.0;
    const double toSixteen = 65535.0 / most;
    const auto sixteen = [&](double value) {
        return std::uint16_t(std::lround(std::clamp(value, 0.0, most) * toSixteen));
    };
    // A trailing incomplete triplet is left untouched.
    for (std::size_t at = 0; at + 2 < triplets.size(); at += 3) {
        const double y = (triplets[at] * fromSixteen - lumaOffset) * lumaScale;
        const double cb = (triplets[at + 1] * fromSixteen - middle) * chromaScale;
        const double cr = (triplets[at + 2] * fromSixteen - middle) * chromaScale;
        // The chroma-difference equations for the chosen weights. Results are clamped to the
        // depth's range, then scaled back to 16 bits.
        triplets[at] = sixteen(y + 2.0 * (1.0 - kr) * cr);
        triplets[at + 1] =
            sixteen(y - (2.0 * kr * (1.0 - kr) / kg) * cr - (2.0 * kb * (1.0 - kb) / kg) * cb);
        triplets[at + 2] = sixteen(y + 2.0 * (1.0 - kb) * cb);
    }
}
