/*
 * Arranges children in a line, in two steps per axis. CalculateLayoutInput folds the children's
 * sizes into the group's totals, and SetLayout later turns those totals and the rectangle's actual
 * size into positions, so the calculation has to come first for the same axis. Along the main axis
 * children share the room one after another; across it each is placed on its own. Both steps take
 * child sizes from SizesOf, which keeps them consistent.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

#include "engine/assets/PropertyReader.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LinearLayoutGroup::ChildSizes LinearLayoutGroup::SizesOf(const RectTransform& child, int axis) const {
    ChildSizes sizes{};
    if (controlChildSize_[axis]) {
        sizes = {LayoutUtility::MinSize(child, axis), LayoutUtility::PreferredSize(child, axis),
                 LayoutUtility::FlexibleSize(child, axis)};
    } else {
        float size = child.Size()[axis];
        // A child that keeps its size has equal minimum and preferred sizes, so its slot never
        // shrinks below it.
        sizes = {size, size, 0};
    }
    // This applies to uncontrolled children too: the slot grows while the child keeps its size and
    // is aligned inside.
    if (forceExpand_[axis]) sizes.flexible = std::max(sizes.flexible, 1.0f);
    return sizes;
}

void LinearLayoutGroup::CalculateLayoutInput(int axis) {
    const auto& children = LayoutChildren();
    float padding = PaddingTotal(axis);
    float totalMin = padding, totalPreferred = padding, totalFlexible = 0;
    bool across = axis != MainAxis();
    for (auto* child : children) {
        ChildSizes sizes = SizesOf(*child, axis);
        if (across) {
            totalMin = std::max(totalMin, sizes.min + padding);
            totalPreferred = std::max(totalPreferred, sizes.preferred + padding);
            totalFlexible = std::max(totalFlexible, sizes.flexible);
        } else {
            // Spacing is added after each child and the extra one is taken off below. Three
            // children of 50 with spacing 10 and padding 20 total 20 + 180 - 10 = 190.
            totalMin += sizes.min + spacing_;
            totalPreferred += sizes.preferred + spacing_;
            totalFlexible += sizes.flexible;
        }
    }
    if (!across && !children.empty()) {
        totalMin -= spacing_;
        totalPreferred -= spacing_;
    }
    SetTotals(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

void LinearLayoutGroup::SetLayout(int axis) {
    auto& children = LayoutChildren();
    // Reversing in place is fine because the next LayoutChildren call rebuilds the list in sibling
    // order.
    if (reverseArrangement_) std::reverse(children.begin(), children.end());
    if (axis == MainAxis()) {
        SetAlong(children, axis);
    } else {
        SetAcross(children, axis);
    }
}

void LinearLayoutGroup::SetAcross(const std::vector<RectTransform*>& children, int axis) {
    auto* rect = OwnRect();
    if (!rect) return;
    float size = rect->Size()[axis];
    float inner = size - PaddingTotal(axis);
    for (auto* child : children) {
        ChildSizes sizes = SizesOf(*child, axis);
        // With a size of 200 and padding of 20, a child with minimum 50 and preferred 120 gets 120
        // if rigid and 180 if flexible. The minimum wins even when it overflows the padded room.
        float space =
            std::clamp(inner, sizes.min, sizes.flexible > 0 ? std::max(size, sizes.min) : sizes.preferred);
        float start = StartOffset(axis, space);
        if (controlChildSize_[axis]) {
            SetChildAlongAxis(*child, axis, start, space);
        } else {
            float own = child->Size()[axis];
            SetChildAlongAxis(*child, axis, start + (space - own) * AlignmentOnAxis(axis), own);
        }
    }
}

void LinearLayoutGroup::SetAlong(const std::vector<RectTransform*>& children, int axis) {
    auto* rect = OwnRect();
    if (!rect) return;
    float size = rect->Size()[axis];
    float position = PaddingStart(axis);
    float flexibleShare = 0;
    float surplus = size - TotalPreferred(axis);
    if (surplus > 0) {
        if (TotalFlexible(axis) == 0) {
            // The total already includes padding and StartOffset adds it again, so it is taken out
            // first.
            position = StartOffset(axis, TotalPreferred(axis) - PaddingTotal(axis));
        } else {
            // With 300 available, 200 preferred and flexibilities of 1 and 3, the share is 25, so
            // the children gain 25 and 75.
            flexibleShare = surplus / TotalFlexible(axis);
        }
    }
    // Between the minimum and the preferred sizes when the group has less room than all would like.
    float towardsPreferred = 0;
    // Equal totals would divide by zero, and then the children have nothing between minimum and
    // preferred to gain. For totals of 100 and 200, a size of 150 gives 0.5; below 100 the
    // children stay at their minimum and overflow.
    if (TotalMin(axis) != TotalPreferred(axis))
        towardsPreferred =
            std::clamp((size - TotalMin(axis)) / (TotalPreferred(axis) - TotalMin(axis)), 0.0f, 1.0f);
    for (auto* child : children) {
        ChildSizes sizes = SizesOf(*child, axis);
        float childSize =
            sizes.min + (sizes.preferred - sizes.min) * towardsPreferred + sizes.flexible * flexibleShare;
        if (controlChildSize_[axis]) {
            SetChildAlongAxis(*child, axis, position, childSize);
        } else {
            float own = child->Size()[axis];
            SetChildAlongAxis(*child, axis, position + (childSize - own) * AlignmentOnAxis(axis), own);
        }
        // Advances by the slot, not the child's own size, so an uncontrolled child does not shift
        // its followers.
        position += childSize + spacing_;
    }
}

void LinearLayoutGroup::ReadProperties(const PropertyReader& reader) {
    LayoutGroup::ReadProperties(reader);
    SetSpacing(reader.Float("spacing", spacing_));
    SetControlChildWidth(reader.Bool("controlChildWidth", controlChildSize_[0]));
    SetControlChildHeight(reader.Bool("controlChildHeight", controlChildSize_[1]));
    SetChildForceExpandWidth(reader.Bool("childForceExpandWidth", forceExpand_[0]));
    SetChildForceExpandHeight(reader.Bool("childForceExpandHeight", forceExpand_[1]));
    SetReverseArrangement(reader.Bool("reverseArrangement", reverseArrangement_));
}

}  // namespace engine
