#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine {

class RectTransform;

// Children in a row (horizontal) or a column (vertical) with spacing between them. Along the other axis
// each child fills or is aligned in the padded rectangle. A group that controls a child's size gives it
// its layout sizes (minimum, preferred, and a share of the room left by flexibility); otherwise the child
// keeps its size. Forcing expansion gives every child at least a flexibility of one.
class LinearLayoutGroup : public LayoutGroup {
public:
    float Spacing() const { return spacing_; }
    void SetSpacing(float spacing) { spacing_ = spacing; }
    bool ControlChildWidth() const { return controlChildSize_[0]; }
    bool ControlChildHeight() const { return controlChildSize_[1]; }
    void SetControlChildWidth(bool value) { controlChildSize_[0] = value; }
    void SetControlChildHeight(bool value) { controlChildSize_[1] = value; }
    bool ChildForceExpandWidth() const { return forceExpand_[0]; }
    bool ChildForceExpandHeight() const { return forceExpand_[1]; }
    void SetChildForceExpandWidth(bool value) { forceExpand_[0] = value; }
    void SetChildForceExpandHeight(bool value) { forceExpand_[1] = value; }
    // Places the last child first.
    bool ReverseArrangement() const { return reverseArrangement_; }
    void SetReverseArrangement(bool value) { reverseArrangement_ = value; }

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    // 0 for a row, 1 for a column.
    virtual int MainAxis() const = 0;

private:
    struct ChildSizes {
        float min;
        float preferred;
        float flexible;
    };
    ChildSizes SizesOf(const RectTransform& child, int axis) const;
    void SetAcross(const std::vector<RectTransform*>& children, int axis);
    void SetAlong(const std::vector<RectTransform*>& children, int axis);

    float spacing_ = 0;
    bool controlChildSize_[2] = {false, false};
    bool forceExpand_[2] = {false, false};
    bool reverseArrangement_ = false;
};

}  // namespace engine
