#pragma once

#include <string_view>
#include <vector>

#include "animations/FieldVisitor.h"
#include "animations/HasOptions.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
}

namespace quilby {

class AnimatedImage;

// The display objects of a layer an effect acts on: one node per place the layer is shown, each with a
// RectTransform and a graphic (a RawImage, or an Image).
using EffectHolders = std::vector<engine::Ref<engine::Node>>;

// One timed effect on a layer: its window on the document's timeline. The concrete classes add what the
// effect changes; documents store them by class name.
class Animation : public HasOptions {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation() = default;

    // The concrete class's name, as documents store it.
    virtual std::string_view TypeName() const = 0;

    // The per-frame step at the document's timeline time: starts the effect on the first frame inside
    // its window, stops it on the first frame outside, and steps it while active.
    void Update(float documentTime, const EffectHolders& holders);
    // A failure to start or stop is logged; the effect stays marked as it was set before the attempt.
    void Start(const EffectHolders& holders);
    void Stop();

    // The whole document pauses and resumes.
    virtual void Pause() {}
    virtual void Resume() {}

    // Strictly inside the window, at the (looped, when the effect loops) timeline time.
    virtual bool IsInTime(float documentTime) const;
    // A negative end keeps the effect on for as long as its layer is shown, instead of closing the window.
    virtual bool StaysOnWithItsLayer() const { return false; }
    // Inside the window or at its very start: a layer put on screen at that time meets the effect.
    bool IsInWindowIncludingStart(float documentTime) const;
    // With looping, the time folded into the current period; times before the start stay before it.
    float GetTimelineTime(float documentTime, bool isLoopTime) const;
    float GetDuration(bool countDelay) const;

    // Every stored or shown field: the class's own, then (through VisitBases) its bases'. The base
    // visits the window's start, end, looping and loop delay.
    virtual void VisitFields(FieldVisitor& visitor);
    // One option for each field VisitFields shows, the bases' first.
    OptionList GetOptions() final;

    const engine::Lifetime& GetLifetime() const { return lifetime_; }

    // The layer this effect belongs to; kept by the layer.
    AnimatedImage* animInfo = nullptr;

    float startTime = 0;
    float endTime = 0;
    bool loops = false;
    float loopDelay = 0;
    // Started and not yet stopped; never stored.
    bool isActive = false;

protected:
    // May throw; Start and Stop catch and log.
    virtual void StartEffect(const EffectHolders& holders) { (void)holders; }
    virtual void StopEffect() {}
    virtual void UpdateEffect(const EffectHolders& holders) { (void)holders; }

private:
    engine::Lifetime lifetime_;
};

// Gives a concrete effect class its stored name: class Foo : public EffectOf<Foo, TweenAnimation>.
template <class Self, class Base>
class EffectOf : public Base {
public:
    std::string_view TypeName() const override { return Self::kTypeName; }
};

}  // namespace quilby
