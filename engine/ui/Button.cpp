#include "engine/ui/Button.h"

namespace engine {

bool Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left) Press();
}

void Button::OnSubmit() {
    // A key press has no pointer to show it, so the button looks pressed for the length of one fade.
    if (Press()) FlashPressed(Colors().fadeDuration);
}

}  // namespace engine
