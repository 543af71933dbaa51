#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

// How a looping tween plays its next cycle: from the start again, backwards, or on from where it ended.
enum class LoopType { Restart, Yoyo, Incremental };

// What every tween shares: timing, loops, easing, callbacks and the link to its target's lifetime.
// A tween runs on its own (stepped by the TweenManager) or inside the one Sequence that owns it.
// Setters return the tween itself, so calls chain.
class Tween {
public:
    using Callback = std::function<void()>;

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Seconds to wait before the start values are read and the tween begins to move.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0);
    // count cycles in all, -1 for endless.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // With autoKill (the default) a tween is killed as soon as it completes; without, it stays
    // complete and can be restarted.
    Tween& SetAutoKill(bool autoKill);
    // Once the lifetime ends the tween is killed before it writes again.
    Tween& SetTarget(const Lifetime& lifetime);
    template <class Object>
    Tween& SetTarget(const Object& object) {
        return SetTarget(object.GetLifetime());
    }
    Tween& OnUpdate(Callback callback);
    Tween& OnComplete(Callback callback);
    // Runs once whenever the tween ends: killed, completed with autoKill, or its target gone.
    Tween& OnKill(Callback callback);

    void Pause();
    void Play();
    // Back to the start values, the delay included, and playing.
    void Restart();
    // Jumps to the end values (the end of the current cycle when loops are endless) and runs OnComplete.
    void Complete();
    // Stops the tween where it stands, or at its end when complete is set.
    void Kill(bool complete = false);

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_ && !complete_; }
    bool IsComplete() const { return complete_; }
    bool IsNested() const { return nested_; }
    // One cycle, without the delay.
    float Duration() const { return duration_; }
    float Delay() const { return delay_; }
    // Seconds played since the delay ended, over all cycles.
    float Elapsed() const;
    int Loops() const { return loops_; }
    int CompletedLoops() const { return complete_ ? cycle_ + 1 : cycle_; }
    LoopType GetLoopType() const { return loopType_; }
    Ease GetEase() const { return ease_; }

protected:
    explicit Tween(float duration);

    // Reads the start values; runs once, when the delay has passed.
    virtual void Startup() = 0;
    // Shows the tween at an eased fraction of cycle (0 is the first).
    virtual void Apply(float easedFraction, int cycle) = 0;
    // Puts the values back where they were when the tween started.
    virtual void Rewind() { Apply(0, 0); }
    // Runs once as the tween is killed, before its OnKill.
    virtual void OnKilled(bool runCallbacks) { (void)runCallbacks; }

    void SetDuration(float seconds) { duration_ = seconds; }
    // The number of whole changes an Incremental loop has added by cycle.
    int IncrementsAt(int cycle) const { return loopType_ == LoopType::Incremental ? cycle : 0; }

private:
    friend class TweenManager;
    friend class Sequence;

    // The manager's per-frame call for a tween that runs on its own.
    void Step(float dt);
    // A sequence shows its nested tween at localTime seconds from the tween's own beginning, delay included.
    void DriveTo(float localTime);
    void ShowStart();
    // Ends the tween; runCallbacks is false when the whole library is being reset.
    void MarkKilled(bool runCallbacks);

    bool TargetGone() const { return hasTarget_ && target_.expired(); }
    bool RefusedWhenNested(std::string_view action) const;
    float ConsumeDelay(float dt);
    void Begin();
    void Advance(float dt);
    void CrossCycleEnds();
    void ApplyCurrent();
    void FinishAtEnd();
    bool IsFinalCycle(int cyclesAhead) const { return loops_ >= 0 && cycle_ + cyclesAhead >= loops_ - 1; }

    float duration_;
    float delay_ = 0;
    float elapsedDelay_ = 0;
    float position_ = 0;
    int cycle_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = kDefaultEase;
    float overshootOrAmplitude_ = kDefaultOvershoot;
    float period_ = 0;
    bool playing_ = true;
    bool started_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool nested_ = false;
    bool autoKill_ = true;
    bool hasTarget_ = false;
    std::weak_ptr<const void> target_;
    Callback onUpdate_;
    Callback onComplete_;
    Callback onKill_;
};

}  // namespace engine
