#pragma once

#include <cstddef>

#include <glm/glm.hpp>

namespace engine {

class Drawable;
class RenderLayer;

// A clip rectangle in SDL pixels (top-left origin).
struct PixelRect {
    glm::vec2 min{-1e9f};
    glm::vec2 max{1e9f};
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < max.x && point.y < max.y;
    }
    PixelRect Intersect(const PixelRect& other) const {
        return {glm::max(min, other.min), glm::min(max, other.max)};
    }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
};

// One thing a frame draws and where.
struct DrawItem {
    Drawable* drawable;
    glm::mat4 toPixels;  // from the drawable's units to SDL pixels
    PixelRect clip;
    bool clipped;
    float alpha;
    // Where it draws: the output, or this layer's picture (in the same pixels).
    RenderLayer* target;
    // Non-null: the drawable's meshes are a shape filled with this layer's picture, not a texture.
    RenderLayer* picture;
};

// What a frame draws, in draw order. The renderer walks it forwards; the interface builds it from its
// canvases, so the renderer needs no knowledge of them.
class DrawList {
public:
    virtual ~DrawList() = default;
    virtual std::size_t DrawCount() const = 0;
    virtual DrawItem DrawAt(std::size_t index) const = 0;
};

}  // namespace engine
