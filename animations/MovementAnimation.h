#pragma once

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace quilby {

// Moves the layer to a final position.
class MovementAnimation : public EffectOf<MovementAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "MovementAnimation";

    void VisitFields(FieldVisitor& visitor) override;

    glm::vec3 finalPosition{0, 0, 0};

protected:
    void StartEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
