#include "animations/ShadowAnimation.h"

#include "animations/OffsetCopyFill.h"
#include "engine/ui/Shadow.h"

namespace quilby {

bool ShadowAnimation::IsInTime(float documentTime) const {
    return IsInOpenEndedWindow(documentTime);
}

void ShadowAnimation::_Start(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        auto& shadow = OffsetCopyFill::EffectOn<engine::Shadow>(holder);
        KeepTween(OffsetCopyFill::Grow(shadow, shadowColor, shadowDirection, shadowFillTime));
        shadowComponents.emplace_back(&shadow);
    }
}

void ShadowAnimation::_Stop() {
    TweenAnimation::_Stop();
    OffsetCopyFill::ClearAll(shadowComponents);
}

}  // namespace quilby
