/*
 * Turns left-button presses and drags on a rectangle into a value from 0 to 1 on each axis, and
 * keeps a handle at that value. Press and drag both go through PickAt, which converts the pointer
 * to a fraction of the rectangle, stores it through SetValueWithoutNotify and then tells the
 * listeners.
 */
#include "engine/ui/ColorArea.h"

#include <algorithm>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"

namespace engine {

void ColorArea::SetValueWithoutNotify(glm::vec2 value) {
    value_ = glm::clamp(value, glm::vec2(0), glm::vec2(1));
    PlaceHandle();
}

void ColorArea::OnEnable() {
    PlaceHandle();
}

// The handle is anchored at the value, so it stays there however the area is laid out.
void ColorArea::PlaceHandle() {
    RectTransform* handle = handle_.Get();
    if (!handle) return;
    handle->SetAnchors(value_, value_);
    handle->SetAnchoredPosition({0, 0});
}

void ColorArea::PickAt(const PointerEventData& data) {
    const RectTransform* rect = RectTransform::Of(GetNode());
    glm::vec2 local;
    if (!rect || !RectUtility::ScreenToLocal(*rect, data.position, local)) return;
    const RectTransform::Rect area = rect->GetRect();
    // An area not laid out yet may have no size, and the division below needs both sides above
    // zero.
    if (area.size.x <= 0 || area.size.y <= 0) return;
    // With min (-100, -50) and size (200, 100), the local point (50, 25) gives (150, 75) / (200,
    // 100) = (0.75, 0.75). A pointer dragged outside is held at the nearest edge.
    const glm::vec2 picked = glm::clamp((local - area.min) / area.size, glm::vec2(0), glm::vec2(1));
    // A drag that leaves the clamped value unchanged, such as one beyond a corner, raises no
    // event.
    if (picked == value_) return;
    SetValueWithoutNotify(picked);
    onValueChanged.Invoke(value_);
}

void ColorArea::OnPointerDown(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsActiveAndEnabled()) PickAt(data);
}

void ColorArea::OnInitializePotentialDrag(PointerEventData& data) {
    // Without the threshold the value follows the pointer from the first small movement.
    data.useDragThreshold = false;
}

void ColorArea::OnDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsActiveAndEnabled()) PickAt(data);
}

bool ColorArea::AcceptsDrag(const PointerEventData& data) const {
    return data.button == PointerButton::Left;
}

void ColorArea::RemapReferences(const CloneMap& map) {
    handle_ = map.Remap(handle_);
}

void ColorArea::ReadProperties(const PropertyReader& reader) {
    if (Node* node = reader.NodeRef("handleRect")) handle_ = RectTransform::Of(node);
}

}  // namespace engine
