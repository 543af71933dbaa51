#pragma once

#include <glm/glm.hpp>

namespace engine {

class Canvas;
class Node;
class RectTransform;

// Conversions between screen positions (pixels from the bottom-left, as Input gives them), SDL pixels
// (top-left origin, as drawing uses them) and a rectangle's own units, through the canvas the rectangle
// is drawn in and the main camera.
class RectUtility {
public:
    static glm::vec2 ScreenToPixels(glm::vec2 screen);
    static glm::vec2 PixelsToScreen(glm::vec2 pixels);

    // The canvas a node is drawn by: its outermost canvas ancestor (inner canvases draw with it).
    static Canvas* RootCanvas(const Node& node);
    // From the node's units to SDL pixels; false when the node is under no canvas.
    static bool NodeToPixels(const Node& node, glm::mat4& toPixels);
    // The point of the node's plane drawn at an SDL pixel; false when the plane is seen edge-on or
    // scaled to nothing.
    static bool PixelsToLocal(const glm::mat4& toPixels, glm::vec2 pixels, glm::vec2& local);

    static bool ScreenToLocal(const RectTransform& rect, glm::vec2 screen, glm::vec2& local);
    static bool LocalToScreen(const RectTransform& rect, glm::vec2 local, glm::vec2& screen);
    static bool ContainsScreenPoint(const RectTransform& rect, glm::vec2 screen);
};

}  // namespace engine
