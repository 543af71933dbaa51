/*
 * Fades a cover image in and out and switches whether it catches pointer events. The static calls
 * find the one claimed controller and act on its cover, with at most one fade kept in
 * currentTween_. FadeIn blocks input before its tween starts, while FadeOut unblocks only when its
 * tween completes. FadeInAndOut chains the two in a routine.
 */
#include "launcher/FadeController.h"

#include <string>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweener.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTweens.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void FadeController::SetCover(engine::Image* cover) {
    cover_ = cover;
}

FadeController* FadeController::Instance(const char* operation) {
    return SingleInstance<FadeController>::Require(operation);
}

void FadeController::Awake() {
    if (!SingleInstance<FadeController>::Claim(this)) return;
    // A cover set beforehand wins; the node's own Image is only the fallback.
    if (!cover_) cover_ = GetNode()->GetComponent<engine::Image>();
    if (!cover_) engine::Log::Error("FadeController has no cover image");
    SetBlocking(false);
}

void FadeController::OnDestroy() {
    if (!SingleInstance<FadeController>::Release(this)) return;
    if (currentTween_) currentTween_->Kill();
    currentTween_.reset();
}

void FadeController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("cover")) cover_ = reader.ComponentRef<engine::Image>("cover");
}

void FadeController::RemapReferences(const engine::CloneMap& map) {
    cover_ = map.Remap(cover_);
}

void FadeController::SetBlocking(bool blocking) {
    if (engine::Image* cover = cover_.Get()) cover->SetRaycastTarget(blocking);
}

void FadeController::StartFade(float alpha, float duration) {
    // The old fade goes first, so that two tweens never drive the cover's alpha together. This
    // also leaves currentTween_ null if the cover is gone, which FadeOut checks before adding its
    // callback.
    CancelCurrentTween();
    engine::Image* cover = cover_.Get();
    if (!cover) {
        engine::Log::Error("FadeController: the cover is gone");
        return;
    }
    currentTween_ = engine::RectTweens::Fade(cover, alpha, duration);
}

void FadeController::FadeIn(float duration) {
    FadeController* self = Instance("FadeIn");
    if (!self) return;
    self->SetBlocking(true);
    self->StartFade(1, duration);
}

void FadeController::FadeOut(float duration) {
    FadeController* self = Instance("FadeOut");
    if (!self) return;
    self->StartFade(0, duration);
    if (!self->currentTween_) return;
    // The callback runs later, so it holds a Ref and tests it before touching the controller.
    engine::Ref<FadeController> ref(self);
    self->currentTween_->OnComplete([ref] {
        if (ref) ref->SetBlocking(false);
    });
}

void FadeController::FadeInAndOut(float inDuration, float waitTime, float outDuration) {
    FadeController* self = Instance("FadeInAndOut");
    if (self) self->StartRoutine(FadeInAndOutRoutine(inDuration, waitTime, outDuration));
}

engine::Routine FadeController::FadeInAndOutRoutine(float inDuration, float waitTime, float outDuration) {
    FadeIn(inDuration);
    // The wait is timed from the start of the fade in: 0.5 seconds in and a waitTime of 1 give 1.5
    // seconds before the fade out begins.
    co_await engine::WaitForSeconds(inDuration + waitTime);
    FadeOut(outDuration);
}

void FadeController::CancelCurrentTween() {
    FadeController* self = Instance("CancelCurrentTween");
    if (!self || !self->currentTween_) return;
    self->currentTween_->Kill();
    self->currentTween_.reset();
}

bool FadeController::IsFading() {
    // Reads _instance directly rather than through Instance, so with no controller the answer is
    // simply false.
    FadeController* self = _instance;
    return self && self->currentTween_ && self->currentTween_->IsActive();
}

}  // namespace quilby
