#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
template <class T>
class Tweener;
}  // namespace engine

namespace quilby {

// The camera over the home grid: its resting and zoomed views for the actual screen, the zoom into a
// tile and back, and conversions between screen pixels and world units. Sizes are given for a screen
// 1920 pixels high and scaled to the real one.
class CameraController : public engine::ComponentOf<CameraController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "CameraController";
    static inline CameraController* _instance = nullptr;

    // The design space: 1080 units wide and as tall as the screen's shape makes it.
    static float GetFixedWidth();
    static float GetFixedHeight();
    // Half the visible height for a size given on a 1920-pixel-high screen, on this screen (or the debug
    // size when set).
    static float GetOrtoSize(float regularSizeIn1920);
    // The camera's orthographic size now.
    static float GetOrtoSize();
    static void CalculateOrtoSizes();
    static void FixCameraFOV();
    // Moves into a tile, centre given as a world point, with InQuad.
    static void ZoomIn(glm::vec3 centre, float duration);
    // Back to the resting view, with the default ease.
    static void ZoomOut(float duration);
    // Puts the camera there at once, ending a move under way; the zoom stays as it is.
    static void JumpTo(glm::vec3 position);
    // Screen pixels from the bottom-left to world units on the plane z = 0, and back.
    static glm::vec3 GetWorldPosition(glm::vec2 screen);
    static glm::vec2 GetScreenPosition(glm::vec3 world);
    static glm::vec3 GetWorldMousePosition();
    // The mouse on a desktop; on a phone the average of the touches, or (0, 0) without any.
    static glm::vec2 GetMiddleCursor();

    float RegularOrtoSize() const { return regularOrtoSize_; }
    float ZoomedOrtoSize() const { return zoomedOrtoSize_; }
    engine::Camera* GetCamera() const;
    void SetCamera(engine::Camera* camera);
    void SetDebugSize(float width, float height);

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static CameraController* Instance(const char* operation);
    glm::vec2 ScreenSize() const;
    void KillMoveTween();
    void CompleteSizeTween();
    void MoveCamera(glm::vec3 target, float duration, bool inQuad);
    void TweenSize(float target, float duration, bool inQuad);

    engine::Ref<engine::Camera> camera_;
    glm::vec3 defaultPosition_{0, 0, -1000};
    float regularSize_ = 960;
    float zoomedSize_ = 60;
    float regularOrtoSize_ = 960;
    float zoomedOrtoSize_ = 60;
    float debugWidth_ = -1;
    float debugHeight_ = -1;
    std::shared_ptr<engine::Tweener<float>> fovTween_;
    std::shared_ptr<engine::Tweener<glm::vec3>> moveTween_;
};

}  // namespace quilby
