#pragma once

#include <glm/glm.hpp>

#include "animations/RotationMode.h"
#include "animations/TweenAnimation.h"
#include "engine/tween/RotationTween.h"

namespace quilby {

// Turns the layer to final Euler angles in degrees.
class RotationAnimation : public EffectOf<RotationAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "RotationAnimation";

    void VisitFields(FieldVisitor& visitor) override;

    glm::vec3 finalRotation{0, 0, 0};
    RotationMode rotationMode = RotationMode::ALWAYS_RIGHT;

    // The tween library's way of turning for rotationMode.
    engine::RotateMode GetRelatedTweenMode() const;

protected:
    void StartEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
