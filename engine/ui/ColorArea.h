#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

// A rectangle picked from in two dimensions: pressing or dragging on it sets its value, (0, 0) at the
// bottom-left corner to (1, 1) at the top-right, and puts its handle there.
class ColorArea : public ComponentOf<ColorArea, Behaviour>,
                  public PointerDownHandler,
                  public InitializePotentialDragHandler,
                  public DragHandler {
public:
    static constexpr const char* kTypeName = "ColorArea";

    UiEvent<glm::vec2> onValueChanged;

    glm::vec2 Value() const { return value_; }
    void SetValueWithoutNotify(glm::vec2 value);

    void OnPointerDown(PointerEventData& data) override;
    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    bool AcceptsDrag(const PointerEventData& data) const override;

    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void OnEnable() override;

private:
    void PickAt(const PointerEventData& data);
    void PlaceHandle();

    glm::vec2 value_{0};
    Ref<RectTransform> handle_;
};

}  // namespace engine
