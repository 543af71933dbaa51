#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace engine {

// Overrides the sizes a rectangle asks of the layout group that places it. A value below zero is unset and
// leaves that size to the node's other components (its own layout group, text or image).
class LayoutElement : public ComponentOf<LayoutElement, Behaviour> {
public:
    static constexpr const char* kTypeName = "LayoutElement";

    float MinWidth() const { return min_.x; }
    float MinHeight() const { return min_.y; }
    float PreferredWidth() const { return preferred_.x; }
    float PreferredHeight() const { return preferred_.y; }
    float FlexibleWidth() const { return flexible_.x; }
    float FlexibleHeight() const { return flexible_.y; }
    void SetMinWidth(float value) { min_.x = value; }
    void SetMinHeight(float value) { min_.y = value; }
    void SetPreferredWidth(float value) { preferred_.x = value; }
    void SetPreferredHeight(float value) { preferred_.y = value; }
    void SetFlexibleWidth(float value) { flexible_.x = value; }
    void SetFlexibleHeight(float value) { flexible_.y = value; }
    // By axis: 0 for width, 1 for height.
    float Min(int axis) const { return min_[axis]; }
    float Preferred(int axis) const { return preferred_[axis]; }
    float Flexible(int axis) const { return flexible_[axis]; }

    // A node that ignores layout keeps its own place and size inside a layout group.
    bool IgnoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool value) { ignoreLayout_ = value; }

    void ReadProperties(const PropertyReader& reader) override;

private:
    glm::vec2 min_{-1};
    glm::vec2 preferred_{-1};
    glm::vec2 flexible_{-1};
    bool ignoreLayout_ = false;
};

}  // namespace engine
