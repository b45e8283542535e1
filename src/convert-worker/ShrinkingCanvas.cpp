/*
 * Averages a picture down by a whole factor as its rows arrive. Each row adds into one running sum
 * per output column. Every factor rows, or at the last row, those sums become a row of 16-bit
 * pixels and are cleared. With alpha, colours are weighted by opacity and divided by the total
 * opacity.
 */
#include "ShrinkingCanvas.h"

#include <algorithm>
#include <cmath>

namespace {
bool hasAlpha(int channels) {
    return channels == 2 || channels == 4;
}
} // namespace

// A factor of 0 is taken as 1. Output sides round up: 1000 columns at factor 3 make 334, the last
// block covering a single column.
ShrinkingCanvas::ShrinkingCanvas(std::uint32_t width, std::uint32_t height, int channels,
                                 std::uint32_t factor)
    : m_width(width), m_height(height), m_channels(channels), m_factor(std::max(factor, 1u)),
      m_outWidth((width + m_factor - 1) / m_factor),
      m_outHeight((height + m_factor - 1) / m_factor),
      m_sums(std::size_t(m_outWidth) * std::size_t(channels + 1), 0.0) {
    m_pixels.reserve(std::size_t(m_outWidth) * m_outHeight * std::size_t(channels));
}

void ShrinkingCanvas::addRow(const std::uint8_t* samples, bool premultiplied) {
    // 257 maps 8-bit 255 exactly onto 16-bit 65535.
    add(samples, premultiplied, 257.0);
}

void ShrinkingCanvas::addRow(const std::uint16_t* samples, bool premultiplied) {
    add(samples, premultiplied, 1.0);
}

template <typename Sample>
void ShrinkingCanvas::add(const Sample* samples, bool premultiplied, double scale) {
    // Rows beyond the stated height are ignored.
    if (m_rowsAdded == m_height)
        return;
    const bool alpha = hasAlpha(m_channels);
    const int colours = alpha ? m_channels - 1 : m_channels;
    const std::size_t stride = std::size_t(m_channels) + 1;
    const Sample* pixel = samples;
    double* sum = m_sums.data();
    // Block by block along the row, without a division for each pixel.
    for (std::uint32_t x = 0; x < m_width; sum += stride) {
        const std::uint32_t end = std::min(x + m_factor, m_width);
        // The count slot gains the block's width once per row, so a full band counts factor x
        // factor pixels, and a right-edge block or short bottom band counts fewer.
        sum[m_channels] += double(end - x);
        for (; x < end; ++x, pixel += m_channels) {
            double weight = 1.0;
            if (alpha) {
                const double opacity = double(pixel[colours]) * scale;
                sum[colours] += opacity;
                // Straight alpha: the colour is weighted by opacity here; premultiplied colours
                // already carry it.
                weight = premultiplied ? 1.0 : opacity / 65535.0;
            }
            for (int c = 0; c < colours; ++c)
                sum[c] += double(pixel[c]) * scale * weight;
        }
    }
    ++m_rowsAdded;
    // The last row emits a partial band, so the bottom output row is never lost.
    if (++m_rowsInBand == m_factor || m_rowsAdded == m_height)
        emitRow();
}

void ShrinkingCanvas::emitRow() {
    const int colours = hasAlpha(m_channels) ? m_channels - 1 : m_channels;
    const std::size_t stride = std::size_t(m_channels) + 1;
    const auto sample = [](double value) {
        return std::uint16_t(std::clamp(std::lround(value), 0L, 65535L));
    };
    for (std::uint32_t x = 0; x < m_outWidth; ++x) {
        double* sum = m_sums.data() + std::size_t(x) * stride;
        const double count = sum[m_channels];
        // With alpha, the colours are the alpha-weighted mean; a block that is wholly
        // transparent has no colour to speak of, and is left black.
        double divisor = count;
        if (hasAlpha(m_channels)) {
            // Total opacity in whole pixels: in a 2x2 block of two opaque red pixels and two
            // transparent ones this is 2, so red is 2*65535/2 = 65535 and alpha 2*65535/4, rounded
            // to 32768.
            const double alphaSum = sum[colours] / 65535.0;
            if (alphaSum > 0)
                divisor = alphaSum;
        }
        for (int c = 0; c < colours; ++c)
            m_pixels.push_back(sample(sum[c] / divisor));
        if (hasAlpha(m_channels))
            m_pixels.push_back(sample(sum[colours] / count));
        // Cleared so the next band starts from zero.
        std::fill(sum, sum + stride, 0.0);
    }
    m_rowsInBand = 0;
}

std::uint32_t shrinkFactor(std::uint64_t width, std::uint64_t height, std::uint32_t wantedWidth,
                           std::uint32_t wantedHeight) {
    if (wantedWidth == 0 || wantedHeight == 0)
        return 1;
    // 6000 x 4000 wanted at 256 x 256: min(23, 15) = 15, giving 400 x 267.
    const std::uint64_t factor = std::min(width / wantedWidth, height / wantedHeight);
    return std::uint32_t(std::clamp<std::uint64_t>(factor, 1, 1u << 16));
}
