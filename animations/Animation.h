#pragma once

#include <string_view>

namespace quilby {

class AnimatedImage;

// One timed effect on a layer: its window on the document's timeline. The concrete classes add what the
// effect changes; documents store them by class name.
class Animation {
public:
    Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;
    virtual ~Animation() = default;

    // The concrete class's name, as documents store it.
    virtual std::string_view TypeName() const = 0;

    // The layer this effect belongs to; kept by the layer.
    AnimatedImage* animInfo = nullptr;

    float startTime = 0;
    float endTime = 0;
    bool loops = false;
    float loopDelay = 0;
};

// Gives a concrete effect class its stored name: class Foo : public EffectOf<Foo, TweenAnimation>.
template <class Self, class Base>
class EffectOf : public Base {
public:
    std::string_view TypeName() const override { return Self::kTypeName; }
};

}  // namespace quilby
