#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Shrinks an RGBA picture by a whole factor: each factor x factor box of source pixels becomes one pixel,
// their average weighted by alpha. Source rows are handed over one at a time, so the full-size picture is
// never held. Rows that come in order need sums for one output row; rows that come pass by pass (an
// interlaced picture's) may each hold only some of their pixels and need sums for the whole output.
class BoxFilter {
public:
    // Sums are 16-bit: a box of 16 x 16 pixels of 255 is the most they hold.
    static constexpr int kMaxFactor = 16;

    // factor in 1..kMaxFactor.
    BoxFilter(int sourceWidth, int sourceHeight, int factor, bool rowsInOrder);

    static int ShrunkSide(int side, int factor) { return (side + factor - 1) / factor; }
    // The smallest factor that brings both sides within maxSide.
    static int FactorToFit(int width, int height, int maxSide);
    // The memory a filter holds: its output and its sums.
    static std::size_t WorkingBytes(int sourceWidth, int sourceHeight, int factor, bool rowsInOrder);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Source row y (sourceWidth pixels of RGBA), of which the pixels at firstColumn, firstColumn + step,
    // ... count. In order, y must not go back.
    void AddRow(int y, const std::uint8_t* rgba, int firstColumn = 0, int columnStep = 1);
    // The shrunk picture, rows from the top; pixels no row reached are transparent.
    std::vector<std::uint8_t> Finish();

private:
    void FlushBand();
    std::size_t SumIndex(int outputX, int outputY) const;

    int sourceWidth_;
    int sourceHeight_;
    int factor_;
    bool rowsInOrder_;
    int width_;
    int height_;
    // Premultiplied colour and alpha per output pixel, for one output row (in order) or all of them.
    std::vector<std::uint16_t> sums_;
    // In order: the output row being summed and how many of its source rows have come.
    int band_ = 0;
    int bandRows_ = 0;
    std::vector<std::uint8_t> output_;
};

}  // namespace engine
