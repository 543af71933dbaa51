#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/GraphicTint.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;

// An on/off switch: a tap or Return flips it; its check mark fades in while it is on.
class Toggle : public ComponentOf<Toggle, Selectable>, public PointerClickHandler, public SubmitHandler {
public:
    static constexpr const char* kTypeName = "Toggle";

    UiEvent<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    Graphic* Checkmark() const { return checkmark_.Get(); }
    void SetCheckmark(Graphic* graphic);

    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit() override;
    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Set(bool on, bool notify);
    void ShowCheckmark(bool instant);
    void Flip();

    bool isOn_ = false;
    Ref<Graphic> checkmark_;
    // Runtime only: a copy attaches to its own check mark when it is enabled.
    struct CheckmarkFade {
        CheckmarkFade() = default;
        CheckmarkFade(const CheckmarkFade&) {}
        CheckmarkFade& operator=(const CheckmarkFade&) { return *this; }
        GraphicTint tint;
    } fade_;
};

}  // namespace engine
