/*
 * Converts between world units and screen pixels for an orthographic view, and finds the current
 * scene's camera. The conversions share PixelsPerUnit as their scale and use only x and y of the
 * position. WorldToPixels counts y downwards from the top, while the two point functions count it
 * upwards from the bottom.
 */
#include "engine/render/Camera.h"

#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"

namespace engine {

// A screen 1920 high with size 960 gives 1920 / (2 * 960) = 1 pixel per unit. A size of 0 or less
// gives 1 rather than a division by zero.
float Camera::PixelsPerUnit(glm::vec2 screenSize) const {
    return orthographicSize_ > 0 ? screenSize.y / (2 * orthographicSize_) : 1;
}

glm::mat4 Camera::WorldToPixels(glm::vec2 screenSize) const {
    float k = PixelsPerUnit(screenSize);
    // A point goes through these steps in reverse: camera offset, scale with y flipped, then shift
    // to the centre. On a 1080 x 1920 screen at scale 1 with the camera at the origin, (0, 960)
    // lands at (540, 0), the top edge.
    glm::mat4 matrix = glm::translate(glm::mat4(1), glm::vec3(screenSize * 0.5f, 0));
    matrix = glm::scale(matrix, glm::vec3(k, -k, 1));
    return glm::translate(matrix, glm::vec3(-position_.x, -position_.y, 0));
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec2 screen) const {
    glm::vec2 size = Screen::Size();
    float k = PixelsPerUnit(size);
    glm::vec2 world = (screen - size * 0.5f) / k + glm::vec2(position_);
    return {world, 0};
}

glm::vec2 Camera::WorldToScreenPoint(glm::vec3 world) const {
    glm::vec2 size = Screen::Size();
    float k = PixelsPerUnit(size);
    return (glm::vec2(world) - glm::vec2(position_)) * k + size * 0.5f;
}

Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    // Looked for again only when a tree changed.
    static const Node* foundUnder = nullptr;
    static std::uint64_t foundAt = 0;
    static Camera* found = nullptr;
    // Both root and tree version must match, and a search that found no camera is remembered too.
    if (foundUnder != scene->Root() || foundAt != Node::TreeVersion()) {
        found = scene->Root()->GetComponentInChildren<Camera>();
        foundUnder = scene->Root();
        foundAt = Node::TreeVersion();
    }
    return found;
}

void Camera::ReadProperties(const PropertyReader& reader) {
    SetPosition(reader.Vec3("position", position_));
    SetOrthographicSize(reader.Float("orthographicSize", orthographicSize_));
    SetBackgroundColor(reader.Color("backgroundColor", background_));
}

}  // namespace engine
