/*
 * Converts points between the design space and surface pixels, flipping y.
 */
#include "engine/platform/Screen.h"

#include <algorithm>

namespace engine {

void Screen::SetSize(int width, int height) {
    // At least 1, so that neither DesignHeight nor ToDesignTopLeft divides by zero.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

glm::vec2 Screen::FromDesignTopLeft(glm::vec2 design) {
    float scale = DesignScale();
    return {design.x * scale, static_cast<float>(height_) - design.y * scale};
}

glm::vec2 Screen::ToDesignTopLeft(glm::vec2 screen) {
    float scale = DesignScale();
    return {screen.x / scale, (static_cast<float>(height_) - screen.y) / scale};
}

}  // namespace engine
