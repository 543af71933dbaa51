#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/GraphicTint.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Graphic;

// What the interactive widgets share: whether they take input, which state they are in (normal,
// highlighted under the pointer, pressed, selected, disabled), and a target graphic tinted by that
// state's colour with a short fade.
class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Interactable itself and under no canvas group that turns interaction off.
    bool IsInteractable() const;

    // The graphic tinted; by default a graphic on the widget's own node.
    Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& Colors() const { return colors_; }
    // New colours fade in like a change of state.
    void SetColors(const ColorBlock& colors) { colors_ = colors; }

    SelectionState CurrentState() const;
    bool IsPointerInside() const { return live_.pointerInside; }
    bool IsPointerDown() const { return live_.pointerDown; }
    bool IsSelected() const;
    // Makes this the event system's selected node.
    void Select();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // For widgets that show a state for a moment (a submitted button looks pressed).
    void FlashPressed(float seconds) { live_.pressedFlash = seconds; }

private:
    // What a widget is going through now; a copy starts afresh.
    struct Live {
        Live() = default;
        Live(const Live&) {}
        Live& operator=(const Live&) { return *this; }
        bool pointerInside = false;
        bool pointerDown = false;
        float pressedFlash = 0;
        GraphicTint tint;
    };

    void ApplyState(bool instant);

    bool interactable_ = true;
    Ref<Graphic> targetGraphic_;
    ColorBlock colors_;
    Live live_;
};

}  // namespace engine
