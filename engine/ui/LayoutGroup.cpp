/*
 * Holds the arithmetic layout groups share: which children take part, where content starts inside
 * the padding, and how a distance from the top-left becomes anchors, size delta and anchored
 * position. The child list is one buffer refilled by each LayoutChildren call, so a reference to
 * it shows the newest contents.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<RectTransform*>& LayoutGroup::LayoutChildren() const {
    children_.clear();
    const Node* node = GetNode();
    if (!node) return children_;
    for (const auto& child : node->Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed() || LayoutUtility::IgnoresLayout(*child)) continue;
        if (auto* rect = child->GetComponent<RectTransform>()) children_.push_back(rect);
    }
    return children_;
}

RectTransform* LayoutGroup::OwnRect() const {
    return RectTransform::Of(GetNode());
}

void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible) {
    totalMin_[axis] = min;
    totalPreferred_[axis] = preferred;
    totalFlexible_[axis] = flexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    glm::vec2 fraction = AlignmentFraction(childAlignment_);
    // The fraction's y grows upwards, while positions here are measured down from the top, so y is
    // flipped.
    return axis == 0 ? fraction.x : 1 - fraction.y;
}

float LayoutGroup::StartOffset(int axis, float contentSize) const {
    auto* rect = OwnRect();
    float available = rect ? rect->Size()[axis] : 0;
    // In a width of 200 with padding 10 and 10, content of 100 leaves 80; centred, it starts at 10
    // + 40 = 50. Content that is too large makes this negative and, unless aligned to the start,
    // begins before the padding.
    float surplus = available - (contentSize + PaddingTotal(axis));
    return PaddingStart(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float position, float size) {
    glm::vec2 anchorMin = child.AnchorMin(), anchorMax = child.AnchorMax();
    anchorMin[axis] = anchorMax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(anchorMin, anchorMax);
    glm::vec2 sizeDelta = child.SizeDelta();
    sizeDelta[axis] = size;
    child.SetSizeDelta(sizeDelta);
    glm::vec2 anchored = child.AnchoredPosition();
    // The anchored position locates the pivot, and y points up. Position 10, size 40 and a central
    // pivot give 30 on x and -30 on y.
    anchored[axis] = axis == 0 ? position + size * child.Pivot().x : -position - size * (1 - child.Pivot().y);
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::ReadProperties(const PropertyReader& reader) {
    glm::vec4 insets = reader.Vec4("padding", {padding_.left, padding_.bottom, padding_.right, padding_.top});
    // Padding is declared left, right, top, bottom, so [1, 2, 3, 4] becomes left 1, right 3, top
    // 4, bottom 2.
    SetPadding({insets.x, insets.z, insets.w, insets.y});
    SetChildAlignment(ReadAlignment(reader, "childAlignment", childAlignment_));
}

}  // namespace engine
