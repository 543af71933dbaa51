#include "launcher/SwipeController.h"

#include <cmath>

#include "animations/StaticUtils.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "launcher/ArrowController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void SwipeController::Awake() {
    if (!SingleInstance<SwipeController>::Claim(this)) return;
    RefreshSetting();
}

void SwipeController::OnDestroy() {
    SingleInstance<SwipeController>::Release(this);
}

void SwipeController::ReadProperties(const engine::PropertyReader& reader) {
    swipeThreshold_ = reader.Float("swipeThreshold", swipeThreshold_);
    timeThreshold_ = reader.Float("timeThreshold", timeThreshold_);
    arrows_.Read(reader);
}

void SwipeController::RemapReferences(const engine::CloneMap& map) {
    arrows_.Remap(map);
}

void SwipeController::RefreshSetting() {
    if (!_instance) {
        engine::Log::Warning("SwipeController.RefreshSetting: no swipe controller");
        return;
    }
    _instance->shouldCheckSwipe_ = StaticUtils::GetSettingBoolean("AllowSwipe", 1);
}

void SwipeController::SetPageArrows(ArrowController* left, ArrowController* right) {
    arrows_.SetPageArrows(left, right);
}

void SwipeController::SetChannelArrows(ArrowController* left, ArrowController* right) {
    arrows_.SetChannelArrows(left, right);
}

void SwipeController::Update() {
    if (!shouldCheckSwipe_) return;
    TrackFingerCount();
    ReadPressesAndReleases();
}

// A gesture that ever had two fingers stays cancelled until every finger has left the screen.
void SwipeController::TrackFingerCount() {
    int fingers = engine::Input::TouchCount();
    if (fingers > 1) cancelMultipleTouches_ = true;
    if (fingers == 0) cancelMultipleTouches_ = false;
}

// Presses and releases in the order they happened, so a quick flick within one frame still swipes.
void SwipeController::ReadPressesAndReleases() {
    for (const auto& event : engine::Input::MouseEvents()) {
        if (event.button != engine::MouseButton::Left) continue;
        if (event.kind == engine::MouseEvent::Kind::Press) Press(event.position);
        if (event.kind == engine::MouseEvent::Kind::Release) Release(event.position);
    }
    for (const auto& touch : engine::Input::TouchEvents()) {
        if (touch.phase == engine::Touch::Phase::Began) Press(touch.position);
        if (touch.phase == engine::Touch::Phase::Ended) Release(touch.position);
    }
}

void SwipeController::Press(glm::vec2 position) {
    startPosition_ = endPosition_ = position;
    startTime_ = engine::Time::time();
    pressed_ = true;
}

void SwipeController::Release(glm::vec2 position) {
    // A release with no press of its own (the press came before this controller ran) is no swipe.
    if (!pressed_) return;
    pressed_ = false;
    endPosition_ = position;
    endTime_ = engine::Time::time();
    CheckSwipe();
    startPosition_ = endPosition_;
}

bool SwipeController::SwipesAllowedNow() const {
    if (cancelMultipleTouches_ || endTime_ - startTime_ > timeThreshold_) return false;
    if (gate.isLiftingChannel && gate.isLiftingChannel()) return false;
    // A popup is modal: it keeps the page under it, as it keeps the arrows from being clicked.
    if (PopupController::IsPopupOpen()) return false;
    return !gate.isInMainMenu || gate.isInMainMenu();
}

void SwipeController::CheckSwipe() {
    if (!SwipesAllowedNow()) return;
    float dx = endPosition_.x - startPosition_.x;
    if (std::abs(dx) <= swipeThreshold_) return;
    // A swipe to the left pulls in what lies to the right.
    if (ArrowController* arrow = arrows_.For(dx < 0)) arrow->ClickedArrow();
}

}  // namespace quilby
