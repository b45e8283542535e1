#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// YCbCr, as HEIC and AVIF store their pictures, made RGB the way libheif makes it: with the
// matrix and range the picture names. The picture is shrunk while still YCbCr (the matrix is
// linear, so the mean of the converted pixels is the converted mean) and only the shrunk pixels
// are converted: that spares the full-size RGB copy, the largest thing a phone's photo would
// otherwise cost, and a conversion for every one of its millions of pixels.
struct YcbcrMatrix {
    double redWeight = 0.299;  // Kr
    double blueWeight = 0.114; // Kb
    bool fullRange = true;
    int bits = 8;
};

// The matrix for the coefficients an nclx box gives (ITU-T H.273's numbers), or nothing for
// one not handled here (the picture then goes the way libheif converts it).
std::optional<YcbcrMatrix> ycbcrMatrix(int matrixCoefficients, bool fullRange, int bits);

// One row of `width` pixels as Y, Cb, Cr triplets scaled to 16 bits: luma at full width, chroma
// at 1 sample for every 2 pixels when `halfWidthChroma`. Samples are bytes for 8 bits, else
// 16-bit words.
void interleaveYcbcrRow(int bits, const void* luma, const void* blueDifference,
                        const void* redDifference, bool halfWidthChroma, std::uint32_t width,
                        std::uint16_t* triplets);

// Turns 16-bit Y, Cb, Cr triplets (as interleaveYcbcrRow made them, and shrunk) into 16-bit RGB,
// in place.
void convertYcbcrToRgb(const YcbcrMatrix& matrix, std::vector<std::uint16_t>& triplets);
