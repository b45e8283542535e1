#pragma once

#include <cstdint>
#include <optional>

// Rows of YCbCr, as HEIC and AVIF store their pictures, turned into RGB the way libheif turns
// them: with the matrix and range the picture names. Converting row by row as the picture is
// shrunk spares the full-size RGB copy, the largest thing a phone's photo would otherwise cost.
struct YcbcrMatrix {
    double redWeight = 0.299;  // Kr
    double blueWeight = 0.114; // Kb
    bool fullRange = true;
    int bits = 8;
};

// The matrix for the coefficients an nclx box gives (ITU-T H.273's numbers), or nothing for
// one not handled here (the picture then goes the way libheif converts it).
std::optional<YcbcrMatrix> ycbcrMatrix(int matrixCoefficients, bool fullRange, int bits);

// One row of `width` pixels: luma at full width, chroma at 1 sample for every 2 pixels when
// `halfWidthChroma`. Samples are bytes for 8 bits, else 16-bit words. Gives 16-bit RGB.
void ycbcrRowToRgb(const YcbcrMatrix& matrix, const void* luma, const void* blueDifference,
                   const void* redDifference, bool halfWidthChroma, std::uint32_t width,
                   std::uint16_t* rgb);
