#pragma once

#include "animations/TweenAnimation.h"

namespace quilby {

// Fades the layer in to its initial opacity.
class FadeInAnimation : public EffectOf<FadeInAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "FadeInAnimation";
};

}  // namespace quilby
