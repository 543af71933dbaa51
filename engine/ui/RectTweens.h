#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/Tweens.h"

namespace engine {

class RectTransform;
class Graphic;
class CanvasGroup;

// Tweens of interface nodes, tied to the lifetime of what they move: once it is destroyed they stop.
namespace RectTweens {

std::shared_ptr<Tweener<glm::vec3>> LocalMove(RectTransform* rect, glm::vec3 end, float duration);
std::shared_ptr<Tweener<glm::vec2>> AnchorMove(RectTransform* rect, glm::vec2 end, float duration);
std::shared_ptr<Tweener<glm::vec3>> Scale(RectTransform* rect, glm::vec3 end, float duration);
std::shared_ptr<RotationTween> LocalRotate(RectTransform* rect, glm::vec3 endDegrees, float duration,
                                           RotateMode mode = RotateMode::Fast);
// Through waypoints in the parent's units, from where the node is when the tween starts.
std::shared_ptr<PathTween> LocalPath(RectTransform* rect, std::vector<glm::vec3> waypoints, float duration,
                                     PathType type = PathType::Linear, int samplesPerSegment = 10);
std::shared_ptr<Tweener<glm::vec4>> Color(Graphic* graphic, glm::vec4 end, float duration);
std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration);
std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration);

}  // namespace RectTweens
}  // namespace engine
