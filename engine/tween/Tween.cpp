/*
 * Runs the life of a tween: waiting out a delay, starting, looping, finishing and being killed. A
 * tween on its own moves by Step, which adds frame time and lets Advance cross cycle ends; one
 * inside a sequence is placed by DriveTo at an absolute local time. Both paths reach ApplyCurrent,
 * which eases the position and calls the subclass's Apply, and FinishAtEnd for the last value.
 * Begin must run Startup before the first Apply, and started_ keeps it from running again.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Keeps the cycle count of an absurdly long frame (or a tiny cycle) within range.
constexpr float kMaxCyclesPerStep = 1e6f;

}  // namespace

Tween::Tween(float duration) : duration_(duration) {}

Tween& Tween::SetDelay(float seconds) {
    if (RefusedWhenNested("SetDelay")) return *this;
    if (started_ || elapsedDelay_ > 0) {
        Log::Error("A tween's delay cannot change once it has begun");
        return *this;
    }
    if (!std::isfinite(seconds) || seconds < 0) {
        Log::Error("A tween's delay must be zero or more seconds, not " + std::to_string(seconds));
        return *this;
    }
    delay_ = seconds;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    ease_ = ease;
    overshootOrAmplitude_ = overshootOrAmplitude;
    period_ = period;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (RefusedWhenNested("SetLoops")) return *this;
    if (count == 0 || count < -1) {
        Log::Error("A tween loops a positive number of times or -1 for endless, not " +
                   std::to_string(count));
        return *this;
    }
    loops_ = count;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Lifetime& lifetime) {
    target_ = lifetime.Watch();
    hasTarget_ = true;
    return *this;
}

Tween& Tween::OnUpdate(Callback callback) {
    onUpdate_ = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    onComplete_ = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(Callback callback) {
    onKill_ = std::move(callback);
    return *this;
}

void Tween::Pause() {
    if (RefusedWhenNested("Pause")) return;
    playing_ = false;
}

void Tween::Play() {
    if (RefusedWhenNested("Play")) return;
    playing_ = true;
}

void Tween::Restart() {
    if (killed_) {
        Log::Warning("A killed tween cannot restart");
        return;
    }
    if (RefusedWhenNested("Restart")) return;
    // The delay is waited out again, but started_ stays set, so Startup does not run a second time
    // and the original start is kept.
    elapsedDelay_ = 0;
    playing_ = true;
    ShowStart();
}

void Tween::Complete() {
    if (killed_ || complete_ || RefusedWhenNested("Complete")) return;
    if (TargetGone()) {
        MarkKilled(true);
        return;
    }
    // Skips what is left of the delay. An endless tween finishes at the end of its current cycle.
    elapsedDelay_ = delay_;
    if (!started_) Begin();
    FinishAtEnd();
}

void Tween::Kill(bool complete) {
    if (killed_ || RefusedWhenNested("Kill")) return;
    if (complete) {
        Complete();
        // Complete may already have killed it through auto-kill.
        if (killed_) return;
    }
    MarkKilled(true);
}

float Tween::Elapsed() const {
    // The delay is not counted: cycle 2 of 3 s at position 1 gives 7.
    return static_cast<float>(cycle_) * duration_ + position_;
}

void Tween::Step(float dt) {
    if (!IsPlaying() || nested_) return;
    if (TargetGone()) {
        MarkKilled(true);
        return;
    }
    if (elapsedDelay_ < delay_) {
        elapsedDelay_ += dt;
        if (elapsedDelay_ < delay_) return;
        // Time beyond the delay is played at once: a delay of 1 with 0.9 waited and a frame of 0.3
        // leaves 0.2.
        dt = elapsedDelay_ - delay_;
        elapsedDelay_ = delay_;
    }
    if (!started_) Begin();
    Advance(dt);
}

void Tween::DriveTo(float localTime) {
    if (killed_) return;
    if (TargetGone()) {
        MarkKilled(true);
        return;
    }
    const float t = localTime - delay_;
    if (t < 0) {
        ShowStart();
        return;
    }
    if (!started_) Begin();
    // Also catches a duration of zero, which the division below could not take.
    if (t >= duration_ * static_cast<float>(loops_)) {
        FinishAtEnd();
        return;
    }
    complete_ = false;
    // A delay of 1 and 3 loops of 2 s at local time 6 give t = 5, cycle 2 and position 1. The cap
    // guards against rounding up to a cycle that does not exist.
    cycle_ = std::min(static_cast<int>(t / duration_), loops_ - 1);
    position_ = t - static_cast<float>(cycle_) * duration_;
    ApplyCurrent();
    if (onUpdate_) onUpdate_();
}

void Tween::ShowStart() {
    cycle_ = 0;
    position_ = 0;
    complete_ = false;
    if (!started_) return;
    if (TargetGone()) {
        MarkKilled(true);
        return;
    }
    Rewind();
}

void Tween::MarkKilled(bool runCallbacks) {
    if (killed_) return;
    // Set before the callbacks so that a Kill from inside them returns at once; taking onKill_ out
    // lets it run once at most.
    killed_ = true;
    playing_ = false;
    Callback onKill = std::exchange(onKill_, nullptr);
    OnKilled(runCallbacks);
    if (runCallbacks && onKill) onKill();
}

bool Tween::RefusedWhenNested(std::string_view action) const {
    if (!nested_) return false;
    Log::Warning(std::string(action) +
                 " is ignored on a tween inside a sequence; control the sequence instead");
    return true;
}

void Tween::Begin() {
    started_ = true;
    Startup();
}

void Tween::Advance(float dt) {
    position_ += dt;
    if (duration_ <= 0 || position_ >= duration_) {
        CrossCycleEnds();
        if (complete_ || killed_) return;
    }
    ApplyCurrent();
    if (onUpdate_) onUpdate_();
}

void Tween::CrossCycleEnds() {
    if (duration_ <= 0) {
        FinishAtEnd();
        return;
    }
    // With cycles of 2 s, a position of 5 crosses 2 and leaves a rest of 1.
    const int crossed = static_cast<int>(std::min(position_ / duration_, kMaxCyclesPerStep));
    if (IsFinalCycle(crossed - 1)) {
        FinishAtEnd();
        return;
    }
    const float rest = position_ - static_cast<float>(crossed) * duration_;
    // Show the exact end of the cycle being left, so a sequence passes all of its content.
    position_ = duration_;
    ApplyCurrent();
    cycle_ += crossed;
    // The clamp matters when the cap has cut the count and left a rest longer than a cycle.
    position_ = std::clamp(rest, 0.f, duration_);
}

void Tween::ApplyCurrent() {
    // Odd yoyo cycles feed the ease mirrored time, so the way back retraces the way out.
    const bool backwards = loopType_ == LoopType::Yoyo && cycle_ % 2 == 1;
    if (duration_ <= 0) {
        Apply(backwards ? 0.f : 1.f, cycle_);
        return;
    }
    const float t = backwards ? duration_ - position_ : position_;
    Apply(EvaluateEase(ease_, t, duration_, overshootOrAmplitude_, period_), cycle_);
}

void Tween::FinishAtEnd() {
    // With an even number of yoyo loops the last cycle runs backwards, so the tween finishes where
    // it began.
    if (loops_ > 0) cycle_ = loops_ - 1;
    position_ = duration_;
    ApplyCurrent();
    if (onUpdate_) onUpdate_();
    // OnUpdate may have killed or completed the tween, and OnComplete must not run after that.
    if (killed_ || complete_) return;
    complete_ = true;
    if (onComplete_) onComplete_();
    // A nested tween stays alive for its sequence's next pass; OnComplete may also have restarted it.
    if (autoKill_ && !nested_ && complete_) MarkKilled(true);
}

}  // namespace engine
