#pragma once

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace quilby {

// A drop shadow that grows from under the layer to its direction over the fill time.
class ShadowAnimation : public EffectOf<ShadowAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "ShadowAnimation";

    glm::vec4 shadowColor{0.25f, 0.25f, 0.25f, 0.75f};
    glm::vec2 shadowDirection{0, 0};
    float shadowFillTime = 0;
};

}  // namespace quilby
