/*
 * Starts a fade to alpha 0 on the graphic of each holder and hands the tween to KeepTween; a
 * holder without a graphic throws and ends the loop.
 */
#include "animations/FadeOutAnimation.h"

#include "animations/EffectHolder.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void FadeOutAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::Fade(&HolderGraphic(holder), 0, GetDuration(false)));
    }
}

}  // namespace quilby
