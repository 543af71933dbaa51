/*
 * Moves a point along a path: Startup builds the path, which Apply needs, and each eased fraction
 * becomes a distance along it.
 */
#include "engine/tween/PathTween.h"

#include <algorithm>
#include <utility>

namespace engine {

PathTween::PathTween(Getter getter, Setter setter, std::vector<glm::vec3> waypoints, float duration,
                     PathType type, int samplesPerSegment)
    : Tween(duration),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      waypoints_(std::move(waypoints)),
      type_(type),
      samplesPerSegment_(samplesPerSegment) {}

void PathTween::Startup() {
    // The getter is read only now, so the path begins wherever the point has got to by then.
    path_.emplace(type_, getter_(), waypoints_, samplesPerSegment_);
}

void PathTween::Apply(float easedFraction, int cycle) {
    // Overshooting eases stop at the ends of the path rather than leaving it.
    const float distance = std::clamp(easedFraction, 0.f, 1.f) * path_->Length();
    // With 2 increments, a path from x = 0 to x = 4 is shifted by 8.
    const glm::vec3 shift = static_cast<float>(IncrementsAt(cycle)) * (path_->End() - path_->Start());
    setter_(path_->PointAtDistance(distance) + shift);
}

}  // namespace engine
