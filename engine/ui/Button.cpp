/*
 * Turns pointer and submit events into clicks and times a held left press for the long press.
 * OnPointerDown starts the hold and Update ages it, until it fires or a release, a disable or an
 * invalid pointer ends it. Clicks and submits both go through Press, which refuses while the
 * button is inactive or not interactable.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"

namespace engine {

bool Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::SetLongPressDuration(float seconds) {
    // With zero, the long press fires in the first Update that finds the hold valid.
    longPressDuration_ = std::max(0.0f, seconds);
}

void Button::ReadProperties(const PropertyReader& reader) {
    Selectable::ReadProperties(reader);
    SetLongPressDuration(reader.Float("longPressDuration", longPressDuration_));
}

void Button::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerButton::Left) return;
    hold_.active = true;
    // Clears what an earlier long press left behind if no click followed it.
    hold_.fired = false;
    hold_.pointerId = data.pointerId;
    hold_.held = 0;
}

void Button::OnPointerUp(PointerEventData& data) {
    Selectable::OnPointerUp(data);
    // Leaves fired set, as OnPointerClick still needs it to swallow the click.
    if (data.button == PointerButton::Left && data.pointerId == hold_.pointerId) hold_.active = false;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    // The press that fired the long press ends without a click.
    if (hold_.fired && data.pointerId == hold_.pointerId) {
        hold_.fired = false;
        return;
    }
    Press();
}

void Button::OnSubmit() {
    // A key press has no pointer to show it, so the button looks pressed for the length of one fade.
    if (Press()) FlashPressed(Colors().fadeDuration);
}

void Button::Update() {
    Selectable::Update();
    StepHold();
}

void Button::OnDisable() {
    hold_.active = false;
    hold_.fired = false;
    Selectable::OnDisable();
}

void Button::StepHold() {
    if (!hold_.active) return;
    if (!HoldStillValid()) {
        hold_.active = false;
        return;
    }
    hold_.held += Time::deltaTime();
    if (hold_.held < longPressDuration_) return;
    // Closed before the callback runs, so one press fires at most once; fired is set even if the
    // button is no longer interactable.
    hold_.active = false;
    hold_.fired = true;
    if (IsInteractable()) onLongPress.Invoke();
}

bool Button::HoldStillValid() const {
    const EventSystem& events = EventSystem::Current();
    const PointerEventData* pointer = events.Pointer(hold_.pointerId);
    if (!pointer || !pointer->pressed) return false;
    glm::vec2 travel = pointer->position - pointer->pressPosition;
    float threshold = static_cast<float>(events.DragThreshold());
    // Compares squares: at threshold 10, a travel of (6, 8) gives 100 and ends the hold. The zero
    // test lets a still pointer pass even at threshold 0.
    return travel == glm::vec2(0) || glm::dot(travel, travel) < threshold * threshold;
}

}  // namespace engine
