/*
 * Starts one tween per display object that scales its rectangle to finalSize over the effect's
 * duration, and leaves the easing, pausing and completing to the base class.
 */
#include "animations/SizeAnimation.h"

#include "animations/EffectHolder.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void SizeAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::Scale(&HolderRect(holder), finalSize, GetDuration(false)));
    }
}

void SizeAnimation::VisitFields(FieldVisitor& visitor) {
    visitor.VisitPlanar({"finalSize", "editor.title.finalsize"}, finalSize);
    visitor.VisitBases([&] { TweenAnimation::VisitFields(visitor); });
}

}  // namespace quilby
