#pragma once

#include <glm/glm.hpp>

namespace engine {

// The rendering surface's size in pixels, and the design space laid over it: 1080 units wide and as tall
// as the screen's shape makes it. Screen positions are pixels from the bottom-left corner.
class Screen {
public:
    static constexpr float kDesignWidth = 1080;

    static int Width() { return width_; }
    static int Height() { return height_; }
    static glm::vec2 Size() { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    // Design units tall: height ÷ width × 1080.
    static float DesignHeight() {
        return static_cast<float>(height_) / static_cast<float>(width_) * kDesignWidth;
    }
    // Pixels per design unit.
    static float DesignScale() { return static_cast<float>(width_) / kDesignWidth; }
    // Dots per inch where the platform knows it, else a typical phone's.
    static float Dpi() { return dpi_; }

    // Design units from the top-left (as input scripts give them) to screen pixels from the bottom-left.
    static glm::vec2 FromDesignTopLeft(glm::vec2 design);
    static glm::vec2 ToDesignTopLeft(glm::vec2 screen);

    // For the window layer.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { dpi_ = dpi; }

private:
    static inline int width_ = 1080;
    static inline int height_ = 1920;
    static inline float dpi_ = 160;
};

}  // namespace engine
