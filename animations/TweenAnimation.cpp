/*
 * Holds the tweens of a running effect and passes pause, resume and stop on to them. A derived
 * class hands its tweens to KeepTween as it starts; stopping empties the list for the next start.
 */
#include "animations/TweenAnimation.h"

#include "animations/EffectError.h"

namespace quilby {

void TweenAnimation::Pause() {
    for (const auto& tween : animationTweens) tween->Pause();
}

void TweenAnimation::Resume() {
    for (const auto& tween : animationTweens) tween->Play();
}

void TweenAnimation::StopEffect() {
    for (const auto& tween : animationTweens) {
        if (tween->IsActive()) tween->Complete();
    }
    animationTweens.clear();
}

void TweenAnimation::KeepTween(std::shared_ptr<engine::Tween> tween) {
    // Refusing null here lets the other methods use the kept pointers unchecked.
    if (!tween) throw EffectError("the tween library refused its tween");
    tween->SetEase(ease);
    animationTweens.push_back(std::move(tween));
}

void TweenAnimation::VisitFields(FieldVisitor& visitor) {
    visitor.Visit({"ease", "editor.title.ease"}, ease);
    visitor.VisitBases([&] { Animation::VisitFields(visitor); });
}

}  // namespace quilby
