/*
 * A switch whose state is shown by fading the alpha of its check mark. Clicks and submits go
 * through Flip(), and both setters end in Set(), which changes the state and starts the fade that
 * Update() advances.
 */
#include "engine/ui/Toggle.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

void Toggle::Set(bool on, bool notify) {
    // Setting the current value again neither restarts the fade nor calls listeners.
    if (on == isOn_) return;
    isOn_ = on;
    ShowCheckmark(!IsActiveAndEnabled());
    // Runs last, so a listener that asks IsOn() gets the new value.
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetCheckmark(Graphic* graphic) {
    checkmark_ = graphic;
    if (IsActiveAndEnabled()) {
        fade_.tint.Attach(graphic);
        ShowCheckmark(true);
    }
}

void Toggle::ShowCheckmark(bool instant) {
    fade_.tint.FadeTo(glm::vec4(1, 1, 1, isOn_ ? 1 : 0), instant ? 0 : Colors().fadeDuration);
}

void Toggle::Flip() {
    // This guards user input alone; SetIsOn() from code works on a disabled toggle too.
    if (IsActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) Flip();
}

void Toggle::OnSubmit() {
    Flip();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    fade_.tint.Attach(checkmark_.Get());
    ShowCheckmark(true);
}

void Toggle::Update() {
    Selectable::Update();
    // Attached before stepping, so the step follows what checkmark_ refers to now.
    fade_.tint.Attach(checkmark_.Get());
    fade_.tint.Step(Time::deltaTime());
}

void Toggle::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    checkmark_ = map.Remap(checkmark_);
}

void Toggle::ReadProperties(const PropertyReader& reader) {
    Selectable::ReadProperties(reader);
    // Loading a layout must not look like a user's change, so no listener is called.
    SetIsOnWithoutNotify(reader.Bool("isOn", isOn_));
    if (Node* node = reader.NodeRef("checkmark")) {
        if (auto* graphic = node->GetComponent<Graphic>())
            SetCheckmark(graphic);
        else
            reader.Error("checkmark names a node without a graphic");
    }
}

}  // namespace engine
