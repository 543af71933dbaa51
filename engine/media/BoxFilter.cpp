/*
 * Averages boxes of source pixels into a smaller RGBA picture. AddRow adds premultiplied colour
 * and alpha to the sums, and FlushBand divides them into one output row. With rows in order, a
 * single row of sums is reused, flushed when a row of the next band arrives; otherwise the sums
 * cover the whole output and Finish flushes every band.
 */
#include "engine/media/BoxFilter.h"

#include <algorithm>

namespace engine {
namespace {

std::size_t PixelCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

// The members initialise in declaration order: the clamped factor first, then the sides derived
// from it, then the buffers sized by those sides.
BoxFilter::BoxFilter(int sourceWidth, int sourceHeight, int factor, bool rowsInOrder)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      factor_(std::clamp(factor, 1, kMaxFactor)),
      rowsInOrder_(rowsInOrder),
      width_(ShrunkSide(sourceWidth, factor_)),
      height_(ShrunkSide(sourceHeight, factor_)),
      sums_(PixelCount(width_, rowsInOrder ? 1 : height_) * 4, 0),
      output_(PixelCount(width_, height_) * 4, 0) {}

int BoxFilter::FactorToFit(int width, int height, int maxSide) {
    const int longest = std::max(width, height);
    // Rounds up: 5000 pixels into 2048 gives 7047 / 2048 = 3, and a side of 1667. maxSide must be
    // positive, and the result is not capped at kMaxFactor.
    return std::max(1, (longest + maxSide - 1) / maxSide);
}

std::size_t BoxFilter::WorkingBytes(int sourceWidth, int sourceHeight, int factor, bool rowsInOrder) {
    const int width = ShrunkSide(sourceWidth, factor);
    const int height = ShrunkSide(sourceHeight, factor);
    // For 4000 x 3000 by 4, the output takes 3000000 bytes; the sums take 8000 in order, 6000000
    // otherwise.
    const std::size_t sums = PixelCount(width, rowsInOrder ? 1 : height) * 4 * sizeof(std::uint16_t);
    return PixelCount(width, height) * 4 + sums;
}

std::size_t BoxFilter::SumIndex(int outputX, int outputY) const {
    const int row = rowsInOrder_ ? 0 : outputY;
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) +
            static_cast<std::size_t>(outputX)) *
           4;
}

void BoxFilter::AddRow(int y, const std::uint8_t* rgba, int firstColumn, int columnStep) {
    if (y < 0 || y >= sourceHeight_ || columnStep < 1) return;
    const int outputY = y / factor_;
    if (rowsInOrder_) {
        // That band is already written and its sums cleared.
        if (outputY < band_) return;
        if (outputY > band_) {
            FlushBand();
            band_ = outputY;
        }
        // In order, each source row must come once and whole, because FlushBand counts a full box
        // width for each.
        ++bandRows_;
    }
    for (int x = std::max(firstColumn, 0); x < sourceWidth_; x += columnStep) {
        const std::uint8_t* pixel = rgba + static_cast<std::size_t>(x) * 4;
        std::uint16_t* sum = &sums_[SumIndex(x / factor_, outputY)];
        const unsigned alpha = pixel[3];
        // Weighting by alpha keeps the colour of see-through pixels out of the average: 200 at
        // alpha 128 adds 100.
        for (int channel = 0; channel < 3; ++channel)
            sum[channel] = static_cast<std::uint16_t>(sum[channel] + (pixel[channel] * alpha + 127) / 255);
        sum[3] = static_cast<std::uint16_t>(sum[3] + alpha);
    }
}

// Writes the summed output row of the band (in order) and clears the sums for the next one.
void BoxFilter::FlushBand() {
    // Also keeps count above zero for the division below.
    if (bandRows_ == 0) return;
    for (int x = 0; x < width_; ++x) {
        // The last box may be narrower: 10 pixels by 4 make boxes of 4, 4 and 2.
        const int boxWidth = std::min(factor_, sourceWidth_ - x * factor_);
        const unsigned count = static_cast<unsigned>(boxWidth * bandRows_);
        std::uint16_t* sum = &sums_[SumIndex(x, band_)];
        std::uint8_t* out = &output_[(static_cast<std::size_t>(band_) * static_cast<std::size_t>(width_) +
                                      static_cast<std::size_t>(x)) *
                                     4];
        // Colour is divided by the alpha sum, alpha by the pixel count: one opaque pixel of red
        // 200 among four gives red 200, alpha 64.
        const unsigned alpha = sum[3];
        for (int channel = 0; channel < 3; ++channel)
            out[channel] =
                alpha == 0
                    ? 0
                    : static_cast<std::uint8_t>(std::min(255u, (sum[channel] * 255u + alpha / 2) / alpha));
        out[3] = static_cast<std::uint8_t>((alpha + count / 2) / count);
        std::fill(sum, sum + 4, std::uint16_t{0});
    }
    bandRows_ = 0;
}

std::vector<std::uint8_t> BoxFilter::Finish() {
    if (rowsInOrder_) {
        FlushBand();
        return std::move(output_);
    }
    // Pass by pass, every source pixel of the box has come by the end.
    for (band_ = 0; band_ < height_; ++band_) {
        // Counts the box's full rows, so pixels that never came weigh in as transparent.
        bandRows_ = std::min(factor_, sourceHeight_ - band_ * factor_);
        FlushBand();
    }
    // Moves the picture out, so Finish can be called once.
    return std::move(output_);
}

}  // namespace engine
