#pragma once

#include "animations/TweenAnimation.h"

namespace quilby {

// Fades the layer out to transparent.
class FadeOutAnimation : public EffectOf<FadeOutAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "FadeOutAnimation";

protected:
    void StartEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
