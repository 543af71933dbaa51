/*
 * Folds the pointer flags, the event system's selection and the interactable checks into one
 * SelectionState, and tints the target graphic with that state's colour. The pointer handlers
 * record flags in live_, and a left press also selects the node. Update then reads the flags
 * through CurrentState and ApplyState, so a change shows at the next update. OnEnable, OnDisable
 * and SetTargetGraphic apply the state at once, without a fade.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool interactable) {
    interactable_ = interactable;
    if (!interactable && IsSelected()) EventSystem::Current().SetSelected(nullptr);
}

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    for (const Node* node = GetNode(); node; node = node->Parent()) {
        auto* group = node->GetComponent<CanvasGroup>();
        if (!group) continue;
        // Checked before the break below, so a group that ignores its parents can still turn
        // interaction off itself.
        if (!group->Interactable()) return false;
        if (group->IgnoreParentGroups()) break;
    }
    return true;
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    targetGraphic_ = graphic;
    if (IsActiveAndEnabled()) {
        // A disabled widget only stores the reference; OnEnable attaches it later.
        live_.tint.Attach(graphic);
        ApplyState(true);
    }
}

SelectionState Selectable::CurrentState() const {
    // The order is the priority. A press shows only while the pointer is also inside, so sliding
    // off ends the pressed look and sliding back restores it. A selected widget under the pointer
    // reports Selected, not Highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if ((live_.pointerDown && live_.pointerInside) || live_.pressedFlash > 0) return SelectionState::Pressed;
    if (IsSelected()) return SelectionState::Selected;
    if (live_.pointerInside) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

bool Selectable::IsSelected() const {
    return GetNode() && EventSystem::Current().CurrentSelected() == GetNode();
}

void Selectable::Select() {
    if (GetNode() && IsActiveAndEnabled() && IsInteractable()) EventSystem::Current().SetSelected(GetNode());
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    Select();
    live_.pointerDown = true;
}

void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    live_.pointerDown = false;
}

void Selectable::OnPointerEnter(PointerEventData&) {
    live_.pointerInside = true;
}

void Selectable::OnPointerExit(PointerEventData&) {
    live_.pointerInside = false;
}

// The state is read afresh every frame, so selection needs no bookkeeping here.
void Selectable::OnSelect() {}

void Selectable::OnDeselect() {}

void Selectable::Awake() {
    if (!targetGraphic_) targetGraphic_ = GetNode()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    live_.tint.Attach(targetGraphic_.Get());
    ApplyState(true);
}

void Selectable::OnDisable() {
    // Cleared before ApplyState so that no press, hover or flash outlives the disabling or shows
    // up at the next enable.
    live_.pointerInside = false;
    live_.pointerDown = false;
    live_.pressedFlash = 0;
    ApplyState(true);
}

void Selectable::Update() {
    live_.pressedFlash = std::max(0.0f, live_.pressedFlash - Time::deltaTime());
    // Attached each frame because RemapReferences and ReadProperties replace targetGraphic_
    // without touching the tint.
    live_.tint.Attach(targetGraphic_.Get());
    ApplyState(false);
    live_.tint.Step(Time::deltaTime());
}

void Selectable::ApplyState(bool instant) {
    live_.tint.FadeTo(colors_.For(CurrentState()), instant ? 0 : colors_.fadeDuration);
}

void Selectable::RemapReferences(const CloneMap& map) {
    targetGraphic_ = map.Remap(targetGraphic_);
}

void Selectable::ReadProperties(const PropertyReader& reader) {
    SetInteractable(reader.Bool("interactable", interactable_));
    if (Node* target = reader.NodeRef("targetGraphic")) {
        if (auto* graphic = target->GetComponent<Graphic>())
            targetGraphic_ = graphic;
        else
            reader.Error("targetGraphic names a node without a graphic");
    }
    // Filled from the current colours, so a property that is absent keeps its value.
    ColorBlock colors = colors_;
    colors.normal = reader.Color("normalColor", colors.normal);
    colors.highlighted = reader.Color("highlightedColor", colors.highlighted);
    colors.pressed = reader.Color("pressedColor", colors.pressed);
    colors.selected = reader.Color("selectedColor", colors.selected);
    colors.disabled = reader.Color("disabledColor", colors.disabled);
    colors.fadeDuration = reader.Float("fadeDuration", colors.fadeDuration);
    SetColors(colors);
}

}  // namespace engine
