#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/tween/PathTween.h"
#include "engine/tween/RotationTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweener.h"

// The factories of the tween library. Each new tween is registered with the TweenManager and playing;
// it reads its start value when its delay has passed. Bad input (a missing getter or setter, a negative
// or non-finite duration, a path the type cannot read) is logged and gives null.
namespace engine::Tweens {

std::shared_ptr<Tweener<float>> To(std::function<float()> getter, std::function<void(float)> setter,
                                   float end, float duration);
std::shared_ptr<Tweener<glm::vec2>> To(std::function<glm::vec2()> getter,
                                       std::function<void(glm::vec2)> setter, glm::vec2 end, float duration);
std::shared_ptr<Tweener<glm::vec3>> To(std::function<glm::vec3()> getter,
                                       std::function<void(glm::vec3)> setter, glm::vec3 end, float duration);
std::shared_ptr<Tweener<glm::vec4>> To(std::function<glm::vec4()> getter,
                                       std::function<void(glm::vec4)> setter, glm::vec4 end, float duration);

// Euler angles in degrees.
std::shared_ptr<RotationTween> Rotate(std::function<glm::vec3()> getter,
                                      std::function<void(glm::vec3)> setter, glm::vec3 endDegrees,
                                      float duration, RotateMode mode = RotateMode::Fast);

// From the value at start through the waypoints. A CubicBezier path needs its waypoints in triples.
std::shared_ptr<PathTween> Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                                std::vector<glm::vec3> waypoints, float duration,
                                PathType type = PathType::Linear, int samplesPerSegment = 10);

std::shared_ptr<Sequence> NewSequence();

}  // namespace engine::Tweens
