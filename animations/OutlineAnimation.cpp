#include "animations/OutlineAnimation.h"

#include "animations/OffsetCopyFill.h"
#include "engine/ui/Outline.h"

namespace quilby {

bool OutlineAnimation::IsInTime(float documentTime) const {
    return IsInOpenEndedWindow(documentTime);
}

void OutlineAnimation::_Start(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        auto& outline = OffsetCopyFill::EffectOn<engine::Outline>(holder);
        KeepTween(OffsetCopyFill::Grow(outline, outlineColor, outlineDirection, outlineFillTime));
        outlineComponents.emplace_back(&outline);
    }
}

void OutlineAnimation::_Stop() {
    TweenAnimation::_Stop();
    OffsetCopyFill::ClearAll(outlineComponents);
}

}  // namespace quilby
