/*
 * Starts one fade for each holder, all towards the same alpha, and hands each tween to KeepTween.
 * The target is worked out first, so an effect without a layer throws before any tween starts.
 */
#include "animations/FadeInAnimation.h"

#include "animations/AnimatedImage.h"
#include "animations/EffectError.h"
#include "animations/EffectHolder.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void FadeInAnimation::StartEffect(const EffectHolders& holders) {
    const float alpha = TargetAlpha();
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::Fade(&HolderGraphic(holder), alpha, GetDuration(false)));
    }
}

float FadeInAnimation::TargetAlpha() const {
    if (!animInfo) throw EffectError("the fade-in belongs to no layer");
    // A layer that starts transparent would fade in to nothing.
    const float alpha = animInfo->initialColor.a;
    // An initial alpha of 0.4 is kept as the target, while exactly 0 gives 1.
    return alpha == 0 ? 1 : alpha;
}

}  // namespace quilby
