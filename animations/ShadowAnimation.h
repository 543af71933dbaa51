#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace engine {
class Shadow;
}

namespace quilby {

// A drop shadow that grows from under the layer to its direction over the fill time.
class ShadowAnimation : public EffectOf<ShadowAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "ShadowAnimation";

    OptionList GetOptions() override;

    glm::vec4 shadowColor{0.25f, 0.25f, 0.25f, 0.75f};
    glm::vec2 shadowDirection{0, 0};
    float shadowFillTime = 0;
    // The display objects' shadows this start coloured; never stored.
    std::vector<engine::Ref<engine::Shadow>> shadowComponents;

    // Stays on while the layer is shown when the end is negative.
    bool IsInTime(float documentTime) const override;

protected:
    void StartEffect(const EffectHolders& holders) override;
    // Completes the growth, then makes the shadows transparent; they stay for the next start.
    void StopEffect() override;
};

}  // namespace quilby
