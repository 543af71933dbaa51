/*
 * Gives a button its hover feedback: sound, growth, a thicker outline and a controller rumble.
 * Entering starts the effects, and leaving or clicking undoes the size and outline through
 * GetSmaller(). The flags isBigger_ and isOutline_ pair each growth with one shrink, and each
 * effect has a tween slot that is completed before a new tween takes its place.
 */
#include "input/QuilbyButton.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "input/WiimoteController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"

namespace quilby {

namespace {
// Takes a pointer to a member so that the clip is read after the library is known to exist;
// without a library no sound plays.
void PlayEffect(AudioLibrary::Clip AudioLibrary::*clip) {
    if (AudioLibrary::_instance) AudioController::PlaySoundEffect(AudioLibrary::_instance->*clip);
}
}  // namespace

// Each current value is passed as the fallback for its own property.
void QuilbyButton::ReadProperties(const engine::PropertyReader& reader) {
    shouldGetBigger = reader.Bool("shouldGetBigger", shouldGetBigger);
    shouldOutline = reader.Bool("shouldOutline", shouldOutline);
    shouldPlayClick = reader.Bool("shouldPlayClick", shouldPlayClick);
    shouldPlayBack = reader.Bool("shouldPlayBack", shouldPlayBack);
    shouldPlayHover = reader.Bool("shouldPlayHover", shouldPlayHover);
    multiplier = reader.Float("multiplier", multiplier);
    outlineSource = reader.Vec2("outlineSource", outlineSource);
    outlineTarget = reader.Vec2("outlineTarget", outlineTarget);
    outlineFillTime = reader.Float("outlineFillTime", outlineFillTime);
}

void QuilbyButton::RemapReferences(const engine::CloneMap& map) {
    outline_ = map.Remap(outline_);
}

// The outline is looked up once: one added later is not thickened.
void QuilbyButton::Awake() {
    if (!outline_) outline_ = GetNode()->GetComponent<engine::Outline>();
}

void QuilbyButton::OnDestroy() {
    // The tweens are killed, not completed, so a dying button does not start its end state.
    for (TweenSlot* tween : {&scaleTween_, &outlineTween_}) {
        if (*tween) (*tween)->Kill();
        tween->reset();
    }
}

// Held here while it completes: its end clears the slot.
void QuilbyButton::CompleteRunning(TweenSlot& tween) {
    std::shared_ptr<engine::Tween> running = tween;
    if (running && running->IsActive()) running->Complete();
    tween.reset();
}

void QuilbyButton::ScaleBy(float factor) {
    // The factor applies to the current scale, so the running tween must reach its end first. With
    // a multiplier of 1.25, leaving halfway completes to 1.25 and then scales by 0.8 back to 1;
    // starting from 1.1 would end at 0.88.
    CompleteRunning(scaleTween_);
    engine::RectTransform* rect = engine::RectTransform::Of(GetNode());
    if (!rect) return;
    glm::vec3 scale = rect->LocalScale();
    auto tween =
        engine::RectTweens::Scale(rect, {scale.x * factor, scale.y * factor, scale.z}, kScaleSeconds);
    if (!tween) return;
    // The callback holds a Ref and tests it, as the button may be gone when the tween ends.
    engine::Ref<QuilbyButton> self(this);
    tween->OnComplete([self] {
        if (self) self->scaleTween_.reset();
    });
    static_cast<std::shared_ptr<engine::Tween>&>(scaleTween_) = tween;
}

// Unlike ScaleBy(), this aims at an absolute distance, so repeated calls do not add up.
void QuilbyButton::OutlineTo(glm::vec2 distance) {
    CompleteRunning(outlineTween_);
    engine::Outline* outline = outline_.Get();
    if (!outline) return;
    engine::Ref<engine::Outline> target(outline);
    auto tween = engine::Tweens::To([target] { return target ? target->EffectDistance() : glm::vec2(0); },
                                    [target](glm::vec2 value) {
                                        if (target) target->SetEffectDistance(value);
                                    },
                                    distance, outlineFillTime);
    if (!tween) return;
    tween->SetTarget(*outline);
    engine::Ref<QuilbyButton> self(this);
    tween->OnComplete([self] {
        if (self) self->outlineTween_.reset();
    });
    static_cast<std::shared_ptr<engine::Tween>&>(outlineTween_) = tween;
}

void QuilbyButton::OnPointerEnter(engine::PointerEventData&) {
    if (shouldPlayHover) PlayEffect(&AudioLibrary::HOVER_BUTTON);
    // A second enter without an exit must not multiply the scale again.
    if (shouldGetBigger && !isBigger_) {
        isBigger_ = true;
        ScaleBy(multiplier);
    }
    if (shouldOutline && !isOutline_) {
        isOutline_ = true;
        OutlineTo(outlineTarget);
    }
    if (WiimoteController::_instance)
        WiimoteController::RumbleMain(WiimoteController::_instance->buttonRumbleTime);
}

void QuilbyButton::OnPointerExit(engine::PointerEventData&) {
    GetSmaller();
}

void QuilbyButton::GetSmaller() {
    if (shouldGetBigger && isBigger_) {
        isBigger_ = false;
        ScaleBy(1 / multiplier);
    }
    if (shouldOutline && isOutline_) {
        isOutline_ = false;
        OutlineTo(outlineSource);
    }
}

void QuilbyButton::OnPointerClick(engine::PointerEventData&) {
    if (shouldPlayClick)
        PlayEffect(shouldPlayBack ? &AudioLibrary::CLICK_BUTTON_BACK : &AudioLibrary::CLICK_BUTTON);
    // Shrinks while the pointer may still be over the button. The exit that follows finds the
    // flags cleared and changes nothing; the next enter grows it again.
    GetSmaller();
}

}  // namespace quilby
