/*
 * Composes the frames of an animation one after another into a single RGBA picture. Show drives
 * it: drawn_ counts the frames already composed, so a later frame continues from there, while an
 * earlier one blanks the picture and starts from zero. In between, each frame is disposed of just
 * before the next is drawn. Draw and Dispose share underShown_, so a frame has to be disposed of
 * before another is drawn.
 */
#include "engine/media/GifCanvas.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/media/Texture.h"

namespace engine {
namespace {

std::size_t RowBytes(int width) {
    return static_cast<std::size_t>(width) * 4;
}

}  // namespace

GifCanvas::GifCanvas(std::shared_ptr<const GifAnimation> gif) : gif_(std::move(gif)) {
    // With no frames picture_ stays null, which Show tests first; its frames.size() - 1 would wrap
    // round on an empty list.
    if (!gif_ || gif_->Empty()) return;
    picture_ = Texture::FromPixels(gif_->width, gif_->height, std::vector<std::uint8_t>(gif_->CanvasBytes()));
}

const std::shared_ptr<Texture>& GifCanvas::Show(std::size_t frame) {
    if (!picture_) return picture_;
    // A count of frames, not an index: with 5 frames, Show(9) gives min(9, 4) + 1 = 5.
    const std::size_t target = std::min(frame, gif_->frames.size() - 1) + 1;
    if (target == drawn_) return picture_;
    std::span<std::uint8_t> pixels = picture_->EditPixels();
    if (target < drawn_) {
        Clear();
        std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    }
    for (; drawn_ < target; ++drawn_) {
        if (drawn_ > 0) Dispose(gif_->frames[drawn_ - 1], pixels.data());
        Draw(gif_->frames[drawn_], pixels.data());
    }
    return picture_;
}

void GifCanvas::Clear() {
    drawn_ = 0;
    underShown_.clear();
}

void GifCanvas::Draw(const GifFrame& frame, std::uint8_t* pixels) {
    const std::size_t stride = RowBytes(gif_->width);
    const std::size_t rowBytes = RowBytes(frame.width);
    // Saved before any pixel is painted, as rows packed without the picture's stride.
    if (frame.disposal == GifDisposal::RestorePrevious) {
        underShown_.resize(rowBytes * static_cast<std::size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(&underShown_[static_cast<std::size_t>(y) * rowBytes],
                        pixels + static_cast<std::size_t>(frame.top + y) * stride + RowBytes(frame.left),
                        rowBytes);
    }
    const std::vector<std::uint8_t>& palette = *frame.palette;
    // The runs' indices lie back to back, so this pointer carries on from one run to the next.
    const std::uint8_t* index = frame.indices.data();
    for (const GifRun& run : frame.runs) {
        std::uint8_t* pixel = pixels + static_cast<std::size_t>(frame.top + run.row) * stride +
                              RowBytes(frame.left + run.column);
        for (int x = 0; x < run.length; ++x, ++index, pixel += 4) {
            const std::size_t colour = static_cast<std::size_t>(*index) * 3;
            // A palette of 4 colours has 12 bytes: index 4 gives 12 + 2 >= 12 and is left
            // unpainted.
            if (*index == frame.transparentIndex || colour + 2 >= palette.size()) continue;
            std::memcpy(pixel, &palette[colour], 3);
            pixel[3] = 255;
        }
    }
}

void GifCanvas::Dispose(const GifFrame& frame, std::uint8_t* pixels) {
    if (frame.disposal == GifDisposal::Keep) return;
    const std::size_t stride = RowBytes(gif_->width);
    const std::size_t rowBytes = RowBytes(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = pixels + static_cast<std::size_t>(frame.top + y) * stride + RowBytes(frame.left);
        // As browsers do: a cleared background shows through, so the area becomes transparent.
        if (frame.disposal == GifDisposal::RestoreBackground)
            std::memset(row, 0, rowBytes);
        else
            std::memcpy(row, &underShown_[static_cast<std::size_t>(y) * rowBytes], rowBytes);
    }
}

}  // namespace engine
