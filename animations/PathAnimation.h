#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"
#include "engine/tween/TweenPath.h"

namespace quilby {

// Moves the layer along waypoints; a cubic Bezier path reads them as (point, in control, out control).
class PathAnimation : public EffectOf<PathAnimation, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "PathAnimation";

    void VisitFields(FieldVisitor& visitor) override;

    std::vector<glm::vec2> positions;
    engine::PathType pathType = engine::PathType::Linear;

    // Length table samples per segment of the path.
    static constexpr int kSamplesPerSegment = 10;

protected:
    void StartEffect(const EffectHolders& holders) override;
};

}  // namespace quilby
