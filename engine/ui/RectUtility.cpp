/*
 * Converts points between screen coordinates, pixels (whose y runs the opposite way) and a
 * rectangle's own units. The rectangle conversions get one matrix from NodeToPixels, built from
 * the outermost canvas and the chain of rectangles, and either apply it or have PixelsToLocal
 * invert it. Without a canvas they return false and leave the output unwritten.
 */
#include "engine/ui/RectUtility.h"

#include <cmath>

#include "engine/core/Node.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RenderList.h"

namespace engine {

glm::vec2 RectUtility::ScreenToPixels(glm::vec2 screen) {
    // On a 1080-high screen, y 100 from one edge is 980 from the other, so the same flip undoes
    // itself.
    return {screen.x, static_cast<float>(Screen::Height()) - screen.y};
}

glm::vec2 RectUtility::PixelsToScreen(glm::vec2 pixels) {
    return {pixels.x, static_cast<float>(Screen::Height()) - pixels.y};
}

Canvas* RectUtility::RootCanvas(const Node& node) {
    Canvas* outermost = nullptr;
    for (const Node* at = &node; at; at = at->Parent()) {
        // No early exit: each canvas found higher up replaces the last, so the outermost wins.
        if (auto* canvas = at->GetComponent<Canvas>()) outermost = canvas;
    }
    return outermost;
}

bool RectUtility::NodeToPixels(const Node& node, glm::mat4& toPixels) {
    Canvas* canvas = RootCanvas(node);
    if (!canvas) return false;
    toPixels = RenderList::CanvasBase(*canvas, Camera::Main(), Screen::Size());
    // A node without a rectangle sits where its nearest rectangle above puts it, as drawing places it.
    if (auto* rect = node.GetComponentInParent<RectTransform>()) toPixels *= rect->WorldMatrix();
    return true;
}

bool RectUtility::PixelsToLocal(const glm::mat4& toPixels, glm::vec2 pixels, glm::vec2& local) {
    // Points of the plane z = 0 map to pixels by the matrix's x, y and translation columns.
    glm::mat3 plane(glm::vec3(toPixels[0].x, toPixels[0].y, 0), glm::vec3(toPixels[1].x, toPixels[1].y, 0),
                    glm::vec3(toPixels[3].x, toPixels[3].y, 1));
    // A rectangle seen edge-on or scaled to zero flattens to a line or point in pixels, so no
    // single local point matches.
    if (std::abs(glm::determinant(plane)) < 1e-9f) return false;
    local = glm::vec2(glm::inverse(plane) * glm::vec3(pixels, 1));
    return true;
}

bool RectUtility::ScreenToLocal(const RectTransform& rect, glm::vec2 screen, glm::vec2& local) {
    glm::mat4 toPixels;
    if (!rect.GetNode() || !NodeToPixels(*rect.GetNode(), toPixels)) return false;
    return PixelsToLocal(toPixels, ScreenToPixels(screen), local);
}

bool RectUtility::LocalToScreen(const RectTransform& rect, glm::vec2 local, glm::vec2& screen) {
    glm::mat4 toPixels;
    if (!rect.GetNode() || !NodeToPixels(*rect.GetNode(), toPixels)) return false;
    screen = PixelsToScreen(glm::vec2(toPixels * glm::vec4(local, 0, 1)));
    return true;
}

bool RectUtility::ContainsScreenPoint(const RectTransform& rect, glm::vec2 screen) {
    glm::vec2 local;
    // The order matters: local has no value until ScreenToLocal succeeds.
    return ScreenToLocal(rect, screen, local) && rect.GetRect().Contains(local);
}

}  // namespace engine
