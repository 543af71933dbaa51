#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// The orthographic camera through which world canvases are seen. Its position is the world point at the
// centre of the screen; the orthographic size is half the visible height in world units.
class Camera : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";

    glm::vec3 Position() const { return position_; }
    void SetPosition(glm::vec3 position) { position_ = position; }
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    glm::vec4 BackgroundColor() const { return background_; }
    void SetBackgroundColor(glm::vec4 color) { background_ = color; }

    // World units to SDL pixels (top-left origin), for drawing.
    glm::mat4 WorldToPixels(glm::vec2 screenSize) const;
    // Screen pixels from the bottom-left to world units and back.
    glm::vec3 ScreenToWorldPoint(glm::vec2 screen) const;
    glm::vec2 WorldToScreenPoint(glm::vec3 world) const;

    // The first camera of the running scene.
    static Camera* Main();

    void ReadProperties(const PropertyReader& reader) override;

private:
    float PixelsPerUnit(glm::vec2 screenSize) const;

    glm::vec3 position_{0, 0, -10};
    float orthographicSize_ = 960;
    glm::vec4 background_{0, 0, 0, 1};
};

}  // namespace engine
