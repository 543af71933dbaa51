/*
 * Supplies the change in Euler angles for a tween, either as it stands or wrapped on each axis
 * separately.
 */
#include "engine/tween/RotationTween.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

// The difference brought into [-180, 180].
float ShortestTurn(float degrees) {
    // Removes the nearest whole number of turns, ties going to the even one: 270 gives -90, 180
    // stays 180 and 540 gives -180.
    return std::remainder(degrees, 360.f);
}

}  // namespace

RotationTween::RotationTween(Getter getter, Setter setter, glm::vec3 endDegrees, float duration,
                             RotateMode mode)
    : Tweener(std::move(getter), std::move(setter), endDegrees, duration), mode_(mode) {}

glm::vec3 RotationTween::ChangeBetween(const glm::vec3& from, const glm::vec3& to) const {
    const glm::vec3 difference = to - from;
    if (mode_ == RotateMode::FastBeyond360) return difference;
    return {ShortestTurn(difference.x), ShortestTurn(difference.y), ShortestTurn(difference.z)};
}

}  // namespace engine
