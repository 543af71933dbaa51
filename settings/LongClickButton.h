#pragma once

#include "engine/core/Behaviour.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace quilby {

// Press and hold on a button: after requiredHoldTime seconds held still, onLongClick fires once, and the
// release that follows fires onRelease. The hold is the engine Button's own long press on the same node
// (a press that moves away or is let go early stays a plain tap), so ordinary taps keep working.
class LongClickButton : public engine::ComponentOf<LongClickButton, engine::Behaviour>,
                        public engine::PointerDownHandler,
                        public engine::PointerUpHandler {
public:
    static constexpr const char* kTypeName = "LongClickButton";
    static constexpr float kDefaultHoldTime = 0.5f;

    engine::UiEvent<> onLongClick;
    engine::UiEvent<> onRelease;
    float requiredHoldTime = kDefaultHoldTime;

    bool PointerDown() const { return pointerDown_; }
    bool ExecutedCommand() const { return executedCommand_; }
    void Reset(bool includeCommand);

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void OnHeld();

    bool pointerDown_ = false;
    bool executedCommand_ = false;
};

}  // namespace quilby
