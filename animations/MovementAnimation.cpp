#include "animations/MovementAnimation.h"

#include "animations/EffectHolder.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void MovementAnimation::_Start(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalMove(&HolderRect(holder), finalPosition, GetDuration(false)));
    }
}

}  // namespace quilby
