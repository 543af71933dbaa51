#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/GifAnimation.h"

namespace engine {

class Texture;

// Composes a GIF's indexed frames into one full-size picture, as a browser shows them: each frame drawn
// over what the frames before left, its see-through index letting them show, then disposed of as it
// asks (kept, cleared to transparent, or put back as it was). Moving on by one frame draws only that
// frame's rectangle; going back replays from the first. The picture may hold any number of colours.
// One canvas per place a GIF shows; any thread, one at a time.
class GifCanvas {
public:
    explicit GifCanvas(std::shared_ptr<const GifAnimation> gif);

    // The picture showing the frame (clamped to the last); null for a GIF without frames.
    const std::shared_ptr<Texture>& Show(std::size_t frame);
    const std::shared_ptr<Texture>& Picture() const { return picture_; }
    const std::shared_ptr<const GifAnimation>& Animation() const { return gif_; }

private:
    void Clear();
    void Draw(const GifFrame& frame, std::uint8_t* pixels);
    void Dispose(const GifFrame& frame, std::uint8_t* pixels);

    std::shared_ptr<const GifAnimation> gif_;
    std::shared_ptr<Texture> picture_;
    // What the shown frame covered before it was drawn, when it is to be put back.
    std::vector<std::uint8_t> underShown_;
    // How many frames are drawn; the last of them is the one shown.
    std::size_t drawn_ = 0;
};

}  // namespace engine
