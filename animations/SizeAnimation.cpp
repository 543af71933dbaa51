#include "animations/SizeAnimation.h"

#include "animations/EffectHolder.h"
#include "animations/OptionOf.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void SizeAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::Scale(&HolderRect(holder), finalSize, GetDuration(false)));
    }
}

OptionList SizeAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(PlanarOption("editor.title.finalsize", finalSize));
    return options;
}

}  // namespace quilby
