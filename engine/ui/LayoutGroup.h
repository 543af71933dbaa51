#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/FreshOnCopy.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/LayoutController.h"

namespace engine {

class RectTransform;

// Places its node's children: the active ones with a rectangle that do not ignore layout, in sibling
// order. A placed child is anchored at its parent's top-left on the axes the group drives. What the group
// reports to its own parent's layout (its total sizes) comes from its children.
class LayoutGroup : public LayoutController {
public:
    struct Padding {
        float left = 0;
        float right = 0;
        float top = 0;
        float bottom = 0;
    };

    Padding GetPadding() const { return padding_; }
    void SetPadding(Padding padding) { padding_ = padding; }
    // Where the children sit when they take less room than the group has.
    Alignment ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(Alignment alignment) { childAlignment_ = alignment; }

    // Sizes from the last calculation along an axis, padding included.
    float TotalMin(int axis) const { return totalMin_[axis]; }
    float TotalPreferred(int axis) const { return totalPreferred_[axis]; }
    float TotalFlexible(int axis) const { return totalFlexible_[axis]; }

    // The children the group places, found again at each call into a list the group keeps (layout runs
    // every frame): valid until the next call, which the caller may reorder.
    std::vector<RectTransform*>& LayoutChildren() const;

    // "padding" as [left, bottom, right, top], as insets are written everywhere, and "childAlignment".
    void ReadProperties(const PropertyReader& reader) override;

protected:
    RectTransform* OwnRect() const;
    void SetTotals(int axis, float min, float preferred, float flexible);
    // Padding at the start (left or top) of an axis, and on both ends.
    float PaddingStart(int axis) const { return axis == 0 ? padding_.left : padding_.top; }
    float PaddingTotal(int axis) const {
        return axis == 0 ? padding_.left + padding_.right : padding_.top + padding_.bottom;
    }
    // The alignment along an axis as a fraction from its start: left for x, top for y.
    float AlignmentOnAxis(int axis) const;
    // Where content of this size (padding excluded) starts, from the rectangle's left or top.
    float StartOffset(int axis, float contentSize) const;
    // Puts a child at a distance from this rectangle's left (x) or top (y) with a size along that axis.
    static void SetChildAlongAxis(RectTransform& child, int axis, float position, float size);

private:
    Padding padding_;
    Alignment childAlignment_ = Alignment::UpperLeft;
    glm::vec2 totalMin_{0};
    glm::vec2 totalPreferred_{0};
    glm::vec2 totalFlexible_{0};
    mutable FreshOnCopy<std::vector<RectTransform*>> children_;
};

}  // namespace engine
