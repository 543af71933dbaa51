/*
 * Draws a growing rim on each holder's outline: starting hands one growth tween per outline to the
 * tween base and remembers the outline, and stopping uses that list to clear them.
 */
#include "animations/OutlineAnimation.h"

#include "animations/OffsetCopyFill.h"
#include "animations/OptionOf.h"
#include "engine/ui/Outline.h"

namespace quilby {

bool OutlineAnimation::IsInTime(float documentTime) const {
    return IsInOpenEndedWindow(documentTime);
}

void OutlineAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        auto& outline = OffsetCopyFill::EffectOn<engine::Outline>(holder);
        KeepTween(OffsetCopyFill::Grow(outline, outlineColor, outlineDirection, outlineFillTime));
        outlineComponents.emplace_back(&outline);
    }
}

// The base goes first so that the growth tweens are finished before the clearing; one still
// running would colour the outlines again.
void OutlineAnimation::StopEffect() {
    TweenAnimation::StopEffect();
    OffsetCopyFill::ClearAll(outlineComponents);
}

// The fill time's getter and setter capture this, so its option must not be used after the
// animation is gone.
OptionList OutlineAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(FieldOption("editor.title.outlinecolor", outlineColor));
    options.push_back(FieldOption("editor.title.outlinedirection", outlineDirection));
    options.push_back(Option::Create<float>(
        "editor.title.outlinefilltime", "editor.description.outlinefilltime",
        [this] { return outlineFillTime; }, [this](float value) { outlineFillTime = value; }));
    return options;
}

}  // namespace quilby
