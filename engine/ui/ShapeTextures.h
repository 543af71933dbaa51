#pragma once

#include <memory>

namespace engine {

class Texture;

// Smooth-edged shape pictures made at run time, so frames and buttons need no picture files. A rounded
// rectangle texture is (2r + 4) pixels square: a transparent one-pixel margin around corners of radius r
// and a 2-pixel stretchable middle, to be drawn nine-sliced with r-pixel borders inside the margin. The
// margin keeps the shape's own edge away from the texture's edge, where samplers clamp.
class ShapeTextures {
public:
    // ringWidth 0 fills the shape; otherwise only a rim of that many pixels is drawn.
    static std::shared_ptr<Texture> RoundedRect(int radiusPixels, int ringWidthPixels = 0);
    static constexpr int kMaxRadius = 256;
    static constexpr int kMargin = 1;
};

}  // namespace engine
