#pragma once

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace quilby {

// Scales the layer to a final size.
class SizeAnimation : public EffectOf<SizeAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "SizeAnimation";

    void VisitFields(FieldVisitor& visitor) override;

    glm::vec3 finalSize{1, 1, 1};

protected:
    void StartEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
