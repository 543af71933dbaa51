/*
 * Starts one local move to finalPosition for each holder and passes the tween to KeepTween.
 */
#include "animations/MovementAnimation.h"

#include "animations/EffectHolder.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void MovementAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalMove(&HolderRect(holder), finalPosition, GetDuration(false)));
    }
}

void MovementAnimation::VisitFields(FieldVisitor& visitor) {
    visitor.VisitPlanar({"finalPosition", "editor.title.finalpos"}, finalPosition);
    // The class's own field is visited first, then those of TweenAnimation.
    visitor.VisitBases([&] { TweenAnimation::VisitFields(visitor); });
}

}  // namespace quilby
