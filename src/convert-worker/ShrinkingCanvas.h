#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture made smaller by a whole factor while its rows are read, so that a picture of tens of
// megapixels is never held whole: each pixel of the result is the mean of a factor x factor
// block (fewer at the right and bottom edges), its colour weighted by its alpha as ImageMagick's
// own resize weighs it, so that a transparent pixel's colour does not bleed into its neighbours.
// The result is 16-bit, which keeps the fractions of the mean for the resize that follows.
class ShrinkingCanvas {
public:
    // channels: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
    ShrinkingCanvas(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t factor);

    // The picture's next row, `width` pixels of `channels` samples each, at most 65535 (an 8-bit
    // row is taken as is and scaled). `premultiplied` says the colours are already multiplied by
    // their alpha, as libtiff gives them.
    void addRow(const std::uint8_t* samples, bool premultiplied = false);
    void addRow(const std::uint16_t* samples, bool premultiplied = false);

    std::uint32_t width() const { return m_outWidth; }
    std::uint32_t height() const { return m_outHeight; }
    int channels() const { return m_channels; }
    // The shrunk pixels, row after row: complete once every row of the picture was added.
    const std::vector<std::uint16_t>& pixels() const { return m_pixels; }
    std::vector<std::uint16_t>& pixels() { return m_pixels; }
    bool complete() const { return m_rowsAdded == m_height; }

private:
    template <typename Sample> void add(const Sample* samples, bool premultiplied, double scale);
    void emitRow();

    std::uint32_t m_width;
    std::uint32_t m_height;
    int m_channels;
    std::uint32_t m_factor;
    std::uint32_t m_outWidth;
    std::uint32_t m_outHeight;
    std::uint32_t m_rowsAdded = 0;
    std::uint32_t m_rowsInBand = 0;
    std::vector<double> m_sums; // per output pixel: the channels, then the count of pixels
    std::vector<std::uint16_t> m_pixels;
};

// The largest whole factor that leaves a picture of width x height at least wanted in both
// sides; 1 when none does, or when nothing is wanted.
std::uint32_t shrinkFactor(std::uint64_t width, std::uint64_t height, std::uint32_t wantedWidth,
                           std::uint32_t wantedHeight);
