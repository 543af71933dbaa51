#pragma once

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"
#include "engine/tween/RotationTween.h"

namespace quilby {

// ALWAYS_RIGHT turns by the whole difference of the angles (720 is two turns); SHORTEST takes the
// shortest way to the final orientation.
enum class RotationMode { ALWAYS_RIGHT = 0, SHORTEST = 1 };

// Turns the layer to final Euler angles in degrees.
class RotationAnimation : public EffectOf<RotationAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "RotationAnimation";

    glm::vec3 finalRotation{0, 0, 0};
    RotationMode rotationMode = RotationMode::ALWAYS_RIGHT;

    // The tween library's way of turning for rotationMode.
    engine::RotateMode GetRelatedTweenMode() const;

protected:
    void _Start(const EffectHolders& holders) override;
};

}  // namespace quilby
