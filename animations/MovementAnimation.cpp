#include "animations/MovementAnimation.h"

#include "animations/EffectHolder.h"
#include "animations/OptionOf.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void MovementAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalMove(&HolderRect(holder), finalPosition, GetDuration(false)));
    }
}

OptionList MovementAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(PlanarOption("editor.title.finalpos", finalPosition));
    return options;
}

}  // namespace quilby
