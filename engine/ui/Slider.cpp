/*
 * Keeps a value within its limits and shows it by moving the anchors of the fill and the handle. A
 * press or drag goes through DragTo, which turns the pointer position into a fraction of the
 * track, and on through SetNormalizedValue to Set. Set constrains the value, and redraws and
 * notifies only if it changed. Code that alters the limits, the direction or the parts therefore
 * calls UpdateVisuals itself.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"

namespace engine {

void Slider::SetMinValue(float value) {
    minValue_ = value;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float value) {
    maxValue_ = value;
    // Puts the old value under the new limit; listeners hear of it only if that changes the value.
    Set(value_, true);
    // Needed even when Set returns early: at value 5 in 0 to 10, raising the maximum to 20 keeps
    // the value but moves the handle from 0.5 to 0.25.
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool value) {
    wholeNumbers_ = value;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
}

float Slider::Constrained(float value) const {
    // NaN or infinity yields the current value, which Set then treats as no change.
    if (!std::isfinite(value)) return value_;
    // The limits may be given in reverse order, while std::clamp requires the lower one first.
    value = std::clamp(value, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
    return wholeNumbers_ ? std::round(value) : value;
}

void Slider::Set(float value, bool notify) {
    value = Constrained(value);
    if (value == value_) return;
    value_ = value;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::NormalizedValue() const {
    float range = maxValue_ - minValue_;
    // Avoids dividing by a range of practically zero; such a slider sits at its start.
    if (std::abs(range) < 1e-6f) return 0;
    return std::clamp((value_ - minValue_) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float value) {
    SetValue(minValue_ + (maxValue_ - minValue_) * value);
}

int Slider::Axis() const {
    // The result indexes a glm::vec2: 0 for x, 1 for y.
    return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1;
}

bool Slider::Reversed() const {
    return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
}

void Slider::SetFillRect(RectTransform* rect) {
    fillRect_ = rect;
    UpdateVisuals();
}

void Slider::SetHandleRect(RectTransform* rect) {
    handleRect_ = rect;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    int axis = Axis();
    float amount = NormalizedValue();
    if (RectTransform* fill = fillRect_.Get()) {
        glm::vec2 anchorMin(0), anchorMax(1);
        // At amount 0.25 a right-to-left fill spans 0.75 to 1 along the axis and a left-to-right
        // one 0 to 0.25; the other axis stays fully stretched.
        if (Reversed())
            anchorMin[axis] = 1 - amount;
        else
            anchorMax[axis] = amount;
        fill->SetAnchors(anchorMin, anchorMax);
    }
    if (RectTransform* handle = handleRect_.Get()) {
        glm::vec2 anchorMin(0), anchorMax(1);
        anchorMin[axis] = anchorMax[axis] = Reversed() ? 1 - amount : amount;
        handle->SetAnchors(anchorMin, anchorMax);
    }
}

RectTransform* Slider::TrackRect() const {
    for (RectTransform* part : {handleRect_.Get(), fillRect_.Get()}) {
        if (part && part->GetNode()->Parent()) {
            if (auto* parent = RectTransform::Of(part->GetNode()->Parent())) return parent;
        }
    }
    return RectTransform::Of(GetNode());
}

void Slider::DragTo(const PointerEventData& data) {
    RectTransform* track = TrackRect();
    glm::vec2 local;
    if (!track || !RectUtility::ScreenToLocal(*track, data.position, local)) return;
    RectTransform::Rect rect = track->GetRect();
    int axis = Axis();
    if (rect.size[axis] <= 0) return;
    // With a track from -100, 200 long, a pointer at 50 and a grab 10 past the handle's centre,
    // this gives (50 - 10 + 100) / 200 = 0.7.
    float fraction = std::clamp((local - grabOffset_ - rect.min)[axis] / rect.size[axis], 0.0f, 1.0f);
    SetNormalizedValue(Reversed() ? 1 - fraction : fraction);
}

bool Slider::AcceptsDrag(const PointerEventData& data) const {
    return data.button == PointerButton::Left;
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    if (data.button != PointerButton::Left || !IsInteractable()) return;
    // Reset on each press, or the offset of an earlier grab would shift a press on the bare track.
    grabOffset_ = glm::vec2(0);
    RectTransform* handle = handleRect_.Get();
    glm::vec2 local;
    if (handle && RectUtility::ScreenToLocal(*handle, data.position, local) &&
        handle->GetRect().Contains(local)) {
        // Grabbed on the handle: keep the point grabbed under the pointer.
        grabOffset_ = local - handle->GetRect().Center();
        return;
    }
    DragTo(data);
}

void Slider::OnInitializePotentialDrag(PointerEventData& data) {
    data.useDragThreshold = false;
}

void Slider::OnDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left && IsInteractable()) DragTo(data);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    fillRect_ = map.Remap(fillRect_);
    handleRect_ = map.Remap(handleRect_);
}

void Slider::ReadProperties(const PropertyReader& reader) {
    Selectable::ReadProperties(reader);
    if (Node* node = reader.NodeRef("fillRect")) SetFillRect(RectTransform::Of(node));
    if (Node* node = reader.NodeRef("handleRect")) SetHandleRect(RectTransform::Of(node));
    // The names must stay in the order of the Direction values, since the index chosen is cast to
    // the enum.
    SetDirection(static_cast<Direction>(
        reader.Choice("direction", {"leftToRight", "rightToLeft", "bottomToTop", "topToBottom"},
                      static_cast<int>(direction_))));
    // The limits are written straight to the fields, so the old value is not squeezed into them
    // and no event fires. The value comes last, to be constrained by the new limits.
    minValue_ = reader.Float("minValue", minValue_);
    maxValue_ = reader.Float("maxValue", maxValue_);
    wholeNumbers_ = reader.Bool("wholeNumbers", wholeNumbers_);
    SetValueWithoutNotify(reader.Float("value", value_));
    UpdateVisuals();
}

}  // namespace engine
