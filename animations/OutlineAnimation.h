#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace engine {
class Outline;
}

namespace quilby {

// The glow: a rim around the layer's shape that grows to its direction over the fill time.
class OutlineAnimation : public EffectOf<OutlineAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "OutlineAnimation";

    OptionList GetOptions() override;

    glm::vec4 outlineColor{0.25f, 0.25f, 0.25f, 0.75f};
    glm::vec2 outlineDirection{0, 0};
    float outlineFillTime = 0;
    // The display objects' outlines this start coloured; never stored.
    std::vector<engine::Ref<engine::Outline>> outlineComponents;

    // Stays on while the layer is shown when the end is negative.
    bool IsInTime(float documentTime) const override;

protected:
    void StartEffect(const EffectHolders& holders) override;
    // Completes the growth, then makes the outlines transparent; they stay for the next start.
    void StopEffect() override;
};

}  // namespace quilby
