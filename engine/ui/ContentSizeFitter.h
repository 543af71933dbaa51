#pragma once

#include "engine/ui/LayoutController.h"

namespace engine {

// Sizes its own rectangle to what its content asks for (its layout group, text or image; see
// LayoutUtility), per axis. The rectangle grows and shrinks around its pivot.
class ContentSizeFitter : public ComponentOf<ContentSizeFitter, LayoutController> {
public:
    static constexpr const char* kTypeName = "ContentSizeFitter";
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return fit_[0]; }
    FitMode VerticalFit() const { return fit_[1]; }
    void SetHorizontalFit(FitMode mode) { fit_[0] = mode; }
    void SetVerticalFit(FitMode mode) { fit_[1] = mode; }

    void SetLayout(int axis) override;
    void ReadProperties(const PropertyReader& reader) override;

private:
    FitMode fit_[2] = {FitMode::Unconstrained, FitMode::Unconstrained};
};

}  // namespace engine
