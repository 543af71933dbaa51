/*
 * Draws the launcher's own mouse cursor in place of the system's, and gives the cursors their size
 * and colours. Each Update turns the mouse position into the units of the cursor's canvas, then
 * into the space of the cursor's parent. The size does not follow by itself: RefreshCursorSize has
 * to be called when the camera's size changes. The static methods work through _instance, and
 * without one they fall back to a random colour or do nothing.
 */
#include "launcher/InputController.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "launcher/CameraController.h"
#include "launcher/HsvColor.h"
#include "launcher/SingleInstance.h"

namespace quilby {

namespace {

float RandomHue() {
    // Seeded once and kept, so that calls continue one random sequence.
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_real_distribution<float>(0, 1)(generator);
}

// The mouse in the units of the canvas the cursor is drawn on: the world seen through the camera, or
// the overlay's design space (origin at the centre, y up).
bool MouseInCanvasUnits(const engine::Node& cursor, glm::vec3& point) {
    // False means that point was not written, which happens when a world canvas has no camera
    // controller to ask.
    auto* canvas = cursor.GetComponentInParent<engine::Canvas>();
    if (canvas && canvas->GetMode() == engine::Canvas::Mode::World) {
        if (!CameraController::_instance) return false;
        point = CameraController::GetWorldMousePosition();
        return true;
    }
    // Moves the origin to the centre of the screen, then goes from pixels to design units. On a
    // 1920x1080 screen at a scale of 1.5, the mouse at (1440, 810) is (480, 270) from the centre,
    // which gives (320, 180).
    glm::vec2 screen = engine::Input::MousePosition() - engine::Screen::Size() * 0.5f;
    point = glm::vec3(screen / engine::Screen::DesignScale(), 0);
    return true;
}

}  // namespace

void InputController::Awake() {
    // A controller whose claim is refused leaves the system cursor and its own picture as they
    // are.
    if (!SingleInstance<InputController>::Claim(this)) return;
    ShowSystemCursor(false);
    ShowMainCursorOnDesktop();
}

void InputController::OnDestroy() {
    // The system cursor comes back only with the controller that held the claim, so destroying a
    // refused one does not show it beside the drawn cursor.
    if (!SingleInstance<InputController>::Release(this)) return;
    ShowSystemCursor(true);
}

void InputController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("mainCursor")) mainCursor_ = reader.ComponentRef<engine::RectTransform>("mainCursor");
    if (reader.Has("cursorHolder")) cursorHolder_ = reader.NodeRef("cursorHolder");
    if (reader.Has("cursorTemplate")) cursorTemplate_ = reader.NodeRef("cursorTemplate");
    // The scales fall back to the values they have now, as the references above do when their keys
    // are absent.
    regularCursorScale_ = reader.Float("regularCursorScale", regularCursorScale_);
    zoomedCursorScale_ = reader.Float("zoomedCursorScale", zoomedCursorScale_);
}

void InputController::RemapReferences(const engine::CloneMap& map) {
    mainCursor_ = map.Remap(mainCursor_);
    cursorHolder_ = map.Remap(cursorHolder_);
    cursorTemplate_ = map.Remap(cursorTemplate_);
}

void InputController::SetMainCursor(engine::RectTransform* cursor) {
    mainCursor_ = cursor;
    // An inactive controller just stores the cursor; its node is not shown or hidden here.
    if (IsActiveAndEnabled()) ShowMainCursorOnDesktop();
}

// Without a video system (a headless run) there is no system cursor to hide.
void InputController::ShowSystemCursor(bool shown) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void InputController::ShowMainCursorOnDesktop() {
    if (engine::RectTransform* cursor = mainCursor_.Get()) cursor->GetNode()->SetActive(IsDesktop());
}

void InputController::Update() {
    FollowMouse();
}

void InputController::FollowMouse() {
    engine::RectTransform* cursor = mainCursor_.Get();
    // On a phone the cursor's node is inactive, so the work stops here.
    if (!cursor || !cursor->GetNode()->ActiveInHierarchy()) return;
    glm::vec3 point;
    if (!MouseInCanvasUnits(*cursor->GetNode(), point)) return;
    engine::Node* parent = cursor->GetNode()->Parent();
    engine::RectTransform* parentRect = parent ? engine::RectTransform::Of(parent) : nullptr;
    // The point is in canvas units but the position to set is relative to the parent, so the
    // parent's world matrix is undone first. A cursor without a parent rectangle takes the point
    // as it is.
    glm::mat4 toParent = parentRect ? glm::inverse(parentRect->WorldMatrix()) : glm::mat4(1);
    glm::vec3 local(toParent * glm::vec4(point, 1));
    // The cursor's own z is kept, so following the mouse does not change its depth.
    cursor->SetLocalPosition({local.x, local.y, cursor->LocalPosition().z});
}

glm::vec4 InputController::GetCursorColor(int index) {
    // Negative indexes are turned down before the cast to size_t, where they would become huge.
    if (_instance && index >= 0 && index < static_cast<int>(_instance->indexColors_.size()))
        return _instance->indexColors_[static_cast<size_t>(index)];
    // Saturation 0.23 at full value keeps red, green and blue at 0.77 or more. The colour is not
    // remembered: asking again for the same index gives another one.
    return HsvColor::FromHsv(RandomHue(), 0.23f, 1);
}

float InputController::CursorScale() const {
    CameraController* camera = CameraController::_instance;
    if (!camera) return regularCursorScale_;
    float zoomed = camera->ZoomedOrtoSize(), regular = camera->RegularOrtoSize();
    float span = std::abs(zoomed - regular);
    // Equal sizes leave no range to divide by.
    if (span <= 0) return regularCursorScale_;
    // t is 0 at the smaller camera size and 1 at the larger, and the clamp holds it there beyond
    // them. With sizes 2 and 10, a current size of 4 gives t = 0.25, and the default scales give
    // 0.1 + 0.9 * 0.25 = 0.325.
    float t = std::clamp((CameraController::GetOrtoSize() - std::min(zoomed, regular)) / span, 0.0f, 1.0f);
    return zoomedCursorScale_ + (regularCursorScale_ - zoomedCursorScale_) * t;
}

void InputController::RefreshCursorSize() {
    if (!_instance) return;
    float scale = _instance->CursorScale();
    auto apply = [scale](engine::RectTransform* cursor) {
        if (cursor) cursor->SetLocalScale({scale, scale, cursor->LocalScale().z});
    };
    apply(_instance->mainCursor_.Get());
    engine::Node* holder = _instance->cursorHolder_.Get();
    if (!holder) return;
    for (const auto& child : holder->Children()) {
        // The template sits in the same holder as the cursors but keeps its own scale.
        if (child.get() != _instance->cursorTemplate_.Get()) apply(engine::RectTransform::Of(child.get()));
    }
}

}  // namespace quilby
