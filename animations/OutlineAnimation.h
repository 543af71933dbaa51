#pragma once

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace quilby {

// The glow: a rim around the layer's shape that grows to its direction over the fill time.
class OutlineAnimation : public EffectOf<OutlineAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "OutlineAnimation";

    glm::vec4 outlineColor{0.25f, 0.25f, 0.25f, 0.75f};
    glm::vec2 outlineDirection{0, 0};
    float outlineFillTime = 0;
};

}  // namespace quilby
