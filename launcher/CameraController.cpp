/*
 * Frames the home grid with a single orthographic camera and animates it between the resting view
 * and one tile. The static calls work on the instance claimed in Awake, and without it or a camera
 * they do nothing or return a plain fallback. A zoom runs two tweens side by side, one for
 * position and one for size. The next zoom stops the move where it stands but first jumps the old
 * size tween to its end. Sizes are worked out again from the screen before each zoom, so a changed
 * screen is picked up there.
 */
#include "launcher/CameraController.h"

#include <string>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "launcher/InputController.h"
#include "launcher/SingleInstance.h"

namespace quilby {

namespace {
constexpr float kReferenceHeight = 1920;
}  // namespace

CameraController* CameraController::Instance(const char* operation) {
    return SingleInstance<CameraController>::Require(operation);
}

void CameraController::Awake() {
    // The claim has to come first, because the two static calls at the end reach this object
    // through the claimed instance. A duplicate leaves here without touching the camera.
    if (!SingleInstance<CameraController>::Claim(this)) return;
    if (!camera_) camera_ = GetNode()->GetComponent<engine::Camera>();
    if (!camera_) engine::Log::Warning("CameraController has no camera; it uses the scene's main camera");
    if (engine::Camera* camera = GetCamera()) camera->SetPosition(defaultPosition_);
    // The order matters: FixCameraFOV only applies the stored regular size, which is still the
    // unscaled value until CalculateOrtoSizes has run.
    CalculateOrtoSizes();
    FixCameraFOV();
}

void CameraController::OnDestroy() {
    // The camera may belong to another node and outlive this component, so both tweens are ended
    // here.
    KillMoveTween();
    if (fovTween_) fovTween_->Kill();
    SingleInstance<CameraController>::Release(this);
}

void CameraController::ReadProperties(const engine::PropertyReader& reader) {
    // A camera set earlier stays when the layout names none; the numbers below likewise pass their
    // present value as the default.
    if (reader.Has("camera")) camera_ = reader.ComponentRef<engine::Camera>("camera");
    defaultPosition_ = reader.Vec3("defaultPosition", defaultPosition_);
    regularSize_ = reader.Float("regularSize", regularSize_);
    zoomedSize_ = reader.Float("zoomedSize", zoomedSize_);
    debugWidth_ = reader.Float("debugWidth", debugWidth_);
    debugHeight_ = reader.Float("debugHeight", debugHeight_);
}

void CameraController::RemapReferences(const engine::CloneMap& map) {
    camera_ = map.Remap(camera_);
}

engine::Camera* CameraController::GetCamera() const {
    if (engine::Camera* own = camera_.Get()) return own;
    return engine::Camera::Main();
}

void CameraController::SetCamera(engine::Camera* camera) {
    camera_ = camera;
}

// Only stores the numbers. The camera's view changes at the next zoom, or after CalculateOrtoSizes
// and then FixCameraFOV.
void CameraController::SetDebugSize(float width, float height) {
    debugWidth_ = width;
    debugHeight_ = height;
}

// A negative debug value means not set, and each axis is replaced on its own. Zero counts as set,
// so a debug width of 0 sends GetOrtoSize into its error return.
glm::vec2 CameraController::ScreenSize() const {
    glm::vec2 size = engine::Screen::Size();
    if (debugWidth_ >= 0) size.x = debugWidth_;
    if (debugHeight_ >= 0) size.y = debugHeight_;
    return size;
}

float CameraController::GetFixedWidth() {
    return engine::Screen::kDesignWidth;
}

float CameraController::GetFixedHeight() {
    return engine::Screen::DesignHeight();
}

// Only the screen's shape affects the result, which keeps the visible width constant. With a
// design width of 1080 and a size of 960, a 1080x2400 screen gives 2400 / 1920 * 960 * 1 = 1200,
// while 1440x2560 gives 1280 * 0.75 = 960, the same as 1080x1920.
float CameraController::GetOrtoSize(float regularSizeIn1920) {
    glm::vec2 size = _instance ? _instance->ScreenSize() : engine::Screen::Size();
    // Guards the division below; the caller gets its size back unscaled.
    if (size.x <= 0) {
        engine::Log::Error("CameraController.GetOrtoSize: the screen has no width");
        return regularSizeIn1920;
    }
    return size.y / kReferenceHeight * regularSizeIn1920 * (engine::Screen::kDesignWidth / size.x);
}

float CameraController::GetOrtoSize() {
    engine::Camera* camera = _instance ? _instance->GetCamera() : nullptr;
    return camera ? camera->OrthographicSize() : 0;
}

void CameraController::CalculateOrtoSizes() {
    CameraController* self = Instance("CalculateOrtoSizes");
    if (!self) return;
    self->regularOrtoSize_ = GetOrtoSize(self->regularSize_);
    self->zoomedOrtoSize_ = GetOrtoSize(self->zoomedSize_);
}

// A size tween under way is not stopped here, so its next step would overwrite the size set by
// this call.
void CameraController::FixCameraFOV() {
    CameraController* self = Instance("FixCameraFOV");
    engine::Camera* camera = self ? self->GetCamera() : nullptr;
    if (camera) camera->SetOrthographicSize(self->regularOrtoSize_);
}

void CameraController::ZoomIn(glm::vec3 centre, float duration) {
    CameraController* self = Instance("ZoomIn");
    engine::Camera* camera = self ? self->GetCamera() : nullptr;
    if (!camera) return;
    // Keeps the camera's own depth, so the zoom slides only in x and y.
    self->MoveCamera({centre.x, centre.y, camera->Position().z}, duration, true);
    // Must come before TweenSize, which replaces the handle without stopping the old tween; two
    // tweens would then write the size at once.
    self->CompleteSizeTween();
    self->zoomedOrtoSize_ = GetOrtoSize(self->zoomedSize_);
    self->TweenSize(self->zoomedOrtoSize_, duration, true);
}

void CameraController::ZoomOut(float duration) {
    CameraController* self = Instance("ZoomOut");
    if (!self || !self->GetCamera()) return;
    self->MoveCamera(self->defaultPosition_, duration, false);
    self->CompleteSizeTween();
    self->regularOrtoSize_ = GetOrtoSize(self->regularSize_);
    self->TweenSize(self->regularOrtoSize_, duration, false);
}

void CameraController::JumpTo(glm::vec3 position) {
    CameraController* self = Instance("JumpTo");
    engine::Camera* camera = self ? self->GetCamera() : nullptr;
    if (!camera) return;
    // Without this the running move would pull the camera away again at its next step.
    self->KillMoveTween();
    camera->SetPosition(position);
}

void CameraController::KillMoveTween() {
    if (moveTween_) moveTween_->Kill();
    moveTween_.reset();
}

void CameraController::CompleteSizeTween() {
    if (fovTween_ && fovTween_->IsActive()) fovTween_->Complete();
    fovTween_.reset();
}

// A zoom out started while the zoom in still moves takes over the camera's position.
void CameraController::MoveCamera(glm::vec3 target, float duration, bool inQuad) {
    KillMoveTween();
    engine::Camera* camera = GetCamera();
    // The tween can outlast the camera, so its callbacks hold a reference they test on each step
    // instead of a bare pointer. The callers have already checked that there is a camera to
    // dereference here.
    engine::Ref<engine::Camera> ref(camera);
    moveTween_ = engine::Tweens::To([ref] { return ref ? ref->Position() : glm::vec3(0); },
                                    [ref](glm::vec3 position) {
                                        if (ref) ref->SetPosition(position);
                                    },
                                    target, duration);
    if (!moveTween_) return;
    moveTween_->SetTarget(*camera);
    if (inQuad) moveTween_->SetEase(engine::Ease::InQuad);
}

void CameraController::TweenSize(float target, float duration, bool inQuad) {
    engine::Camera* camera = GetCamera();
    engine::Ref<engine::Camera> ref(camera);
    fovTween_ = engine::Tweens::To([ref] { return ref ? ref->OrthographicSize() : 0.0f; },
                                   [ref](float size) {
                                       if (ref) ref->SetOrthographicSize(size);
                                   },
                                   target, duration);
    if (!fovTween_) return;
    fovTween_->SetTarget(*camera);
    if (inQuad) fovTween_->SetEase(engine::Ease::InQuad);
    // The cursor's size is refreshed on each step and once more at the end, so it matches the
    // final zoom.
    fovTween_->OnUpdate(&InputController::RefreshCursorSize).OnComplete(&InputController::RefreshCursorSize);
}

// Without a camera the pixels are passed through as world units with z = 0.
glm::vec3 CameraController::GetWorldPosition(glm::vec2 screen) {
    CameraController* self = Instance("GetWorldPosition");
    engine::Camera* camera = self ? self->GetCamera() : nullptr;
    return camera ? camera->ScreenToWorldPoint(screen) : glm::vec3(screen, 0);
}

glm::vec2 CameraController::GetScreenPosition(glm::vec3 world) {
    CameraController* self = Instance("GetScreenPosition");
    engine::Camera* camera = self ? self->GetCamera() : nullptr;
    return camera ? camera->WorldToScreenPoint(world) : glm::vec2(world);
}

glm::vec3 CameraController::GetWorldMousePosition() {
    return GetWorldPosition(engine::Input::MousePosition());
}

// Touches are converted to world points first and then averaged: (100, 0) and (300, 200) give
// (200, 100). The (0, 0) returned without touches looks like a real position, so callers must
// check for a release themselves.
glm::vec2 CameraController::GetMiddleCursor() {
    if (InputController::IsDesktop()) return glm::vec2(GetWorldMousePosition());
    const auto& touches = engine::Input::Touches();
    if (touches.empty()) return {0, 0};
    glm::vec2 sum(0);
    for (const auto& touch : touches) sum += glm::vec2(GetWorldPosition(touch.position));
    return sum / static_cast<float>(touches.size());
}

}  // namespace quilby
