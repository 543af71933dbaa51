/*
 * Turns the long press of the Button on the same node into a click-and-release pair of events.
 * Awake passes the hold time on and listens for the press; OnHeld then marks the command as
 * executed, and the next pointer up reads that mark to decide whether onRelease fires.
 */
#include "settings/LongClickButton.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace quilby {

void LongClickButton::ReadProperties(const engine::PropertyReader& reader) {
    // The present value serves as the default, so a missing property keeps it at 0.5.
    requiredHoldTime = reader.Float("requiredHoldTime", requiredHoldTime);
}

void LongClickButton::Awake() {
    auto* button = GetNode()->GetComponent<engine::Button>();
    if (!button) {
        engine::Log::Error("LongClickButton on " + GetNode()->Path() + " needs a Button on its node");
        return;
    }
    // Handed over once, so a later change to requiredHoldTime does not reach the button.
    button->SetLongPressDuration(requiredHoldTime);
    // The button may outlive this component.
    button->onLongPress.AddListener([self = engine::Ref<LongClickButton>(this)] {
        if (LongClickButton* alive = self.Get(); alive && alive->Enabled()) alive->OnHeld();
    });
}

void LongClickButton::OnEnable() {
    Reset(true);
}

void LongClickButton::Reset(bool includeCommand) {
    pointerDown_ = false;
    if (includeCommand) executedCommand_ = false;
}

void LongClickButton::OnPointerDown(engine::PointerEventData&) {
    pointerDown_ = true;
}

void LongClickButton::OnHeld() {
    pointerDown_ = false;
    executedCommand_ = true;
    onLongClick.Invoke();
}

void LongClickButton::OnPointerUp(engine::PointerEventData&) {
    // Read before Reset clears it; after a plain tap it is false and onRelease stays silent.
    const bool held = executedCommand_;
    Reset(true);
    if (held) onRelease.Invoke();
}

}  // namespace quilby
