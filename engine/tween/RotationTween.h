#pragma once

#include <glm/vec3.hpp>

#include "engine/tween/Tweener.h"

namespace engine {

// FastBeyond360 turns by the full numeric difference of the angles (0 to 720 is two turns);
// Fast turns each axis the shortest way to the same orientation (0 to 720 stays, 0 to 270 goes -90).
enum class RotateMode { Fast, FastBeyond360 };

// Tweens Euler angles in degrees.
class RotationTween : public Tweener<glm::vec3> {
public:
    RotationTween(Getter getter, Setter setter, glm::vec3 endDegrees, float duration, RotateMode mode);

    RotateMode Mode() const { return mode_; }

protected:
    glm::vec3 ChangeBetween(const glm::vec3& from, const glm::vec3& to) const override;

private:
    RotateMode mode_;
};

}  // namespace engine
