/*
 * Colours a copy effect and returns the tween that takes its distance from zero to direction over
 * fillTime, reading and writing it through closures on the effect.
 */
#include "animations/OffsetCopyFill.h"

#include "engine/tween/Tweens.h"

namespace quilby::OffsetCopyFill {

std::shared_ptr<engine::Tween> Grow(engine::OffsetCopyEffect& effect, glm::vec4 color, glm::vec2 direction,
                                    float fillTime) {
    effect.SetEffectColor(color);
    // Drops the distance an earlier run left on a reused effect.
    effect.SetEffectDistance({0, 0});
    engine::OffsetCopyEffect* target = &effect;
    auto tween = engine::Tweens::To([target] { return target->EffectDistance(); },
                                    [target](glm::vec2 distance) { target->SetEffectDistance(distance); },
                                    direction, fillTime);
    if (tween) tween->SetTarget(effect);
    return tween;
}

}  // namespace quilby::OffsetCopyFill
