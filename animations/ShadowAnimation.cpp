/*
 * Gives each display object a shadow and a tween that grows it. The tween goes to the base class,
 * which eases, pauses and completes it; the shadow goes into shadowComponents, so that the stop
 * can find it again.
 */
#include "animations/ShadowAnimation.h"

#include "animations/OffsetCopyFill.h"
#include "animations/OptionOf.h"
#include "engine/ui/Shadow.h"

namespace quilby {

bool ShadowAnimation::IsInTime(float documentTime) const {
    return IsInOpenEndedWindow(documentTime);
}

void ShadowAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        auto& shadow = OffsetCopyFill::EffectOn<engine::Shadow>(holder);
        KeepTween(OffsetCopyFill::Grow(shadow, shadowColor, shadowDirection, shadowFillTime));
        shadowComponents.emplace_back(&shadow);
    }
}

void ShadowAnimation::StopEffect() {
    // The base must finish the tweens first: completing a tween writes its end values, which could
    // undo a clearing done earlier.
    TweenAnimation::StopEffect();
    OffsetCopyFill::ClearAll(shadowComponents);
}

OptionList ShadowAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(FieldOption("editor.title.shadowcolor", shadowColor));
    options.push_back(FieldOption("editor.title.shadowdirection", shadowDirection));
    options.push_back(Option::Create<float>(
        "editor.title.shadowfilltime", "editor.description.shadowfilltime", [this] { return shadowFillTime; },
        [this](float value) { shadowFillTime = value; }));
    return options;
}

}  // namespace quilby
