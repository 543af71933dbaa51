#pragma once

#include "animations/TweenAnimation.h"

namespace quilby {

// Fades the layer in to its initial opacity.
class FadeInAnimation : public EffectOf<FadeInAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "FadeInAnimation";

protected:
    void StartEffect(const EffectHolders& holders) override;

private:
    // The layer's opacity, or opaque when the layer starts transparent.
    float TargetAlpha() const;
};

}  // namespace quilby
