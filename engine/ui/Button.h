#pragma once

#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

// A selectable that runs onClick when it is tapped or clicked with the left button, or submitted with
// Return while selected. A press held still on it for longPressDuration seconds runs onLongPress instead
// of the click; moving past the drag threshold or leaving the press cancels the hold.
class Button : public ComponentOf<Button, Selectable>, public PointerClickHandler, public SubmitHandler {
public:
    static constexpr const char* kTypeName = "Button";
    static constexpr float kDefaultLongPressDuration = 0.5f;

    UiEvent<> onClick;
    UiEvent<> onLongPress;

    float LongPressDuration() const { return longPressDuration_; }
    void SetLongPressDuration(float seconds);
    // A press is being held toward a long press.
    bool IsHolding() const { return hold_.active; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;

    void ReadProperties(const PropertyReader& reader) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    bool Press();
    void StepHold();
    // Whether the held pointer is still down and within the drag threshold of where it pressed.
    bool HoldStillValid() const;

    float longPressDuration_ = kDefaultLongPressDuration;
    // The press being held; a copy of the button starts with none.
    struct Hold {
        Hold() = default;
        Hold(const Hold&) {}
        Hold& operator=(const Hold&) { return *this; }
        bool active = false;
        // The long press fired for this press, so its release is no click.
        bool fired = false;
        long long pointerId = 0;
        float held = 0;
    };
    Hold hold_;
};

}  // namespace engine
