#include "animations/RotationAnimation.h"

#include "animations/EffectHolder.h"
#include "animations/OptionOf.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

engine::RotateMode RotationAnimation::GetRelatedTweenMode() const {
    return rotationMode == RotationMode::SHORTEST ? engine::RotateMode::Fast
                                                  : engine::RotateMode::FastBeyond360;
}

void RotationAnimation::_Start(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalRotate(&HolderRect(holder), finalRotation, GetDuration(false),
                                                  GetRelatedTweenMode()));
    }
}

OptionList RotationAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(FieldOption("editor.title.finalrot", finalRotation));
    options.push_back(FieldOption("editor.title.rotmode", rotationMode));
    return options;
}

}  // namespace quilby
