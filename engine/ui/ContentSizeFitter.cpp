/*
 * Gives its rectangle the minimum or preferred size that LayoutUtility reports, one axis at a
 * time. SetLayout uses the axis as an index into fit_, 0 for horizontal and 1 for vertical, and
 * leaves an unconstrained axis alone.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/assets/PropertyReader.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void ContentSizeFitter::SetLayout(int axis) {
    auto* rect = RectTransform::Of(GetNode());
    if (!rect || fit_[axis] == FitMode::Unconstrained) return;
    float size = fit_[axis] == FitMode::MinSize ? LayoutUtility::MinSize(*rect, axis)
                                                : LayoutUtility::PreferredSize(*rect, axis);
    rect->SetSizeAlongAxis(axis, size);
}

void ContentSizeFitter::ReadProperties(const PropertyReader& reader) {
    auto readFit = [&](const char* key, FitMode fallback) {
        // The names must keep the order of FitMode's enumerators, because the choice is cast to
        // it.
        return static_cast<FitMode>(
            reader.Choice(key, {"unconstrained", "minSize", "preferredSize"}, static_cast<int>(fallback)));
    };
    SetHorizontalFit(readFit("horizontalFit", fit_[0]));
    SetVerticalFit(readFit("verticalFit", fit_[1]));
}

}  // namespace engine
