#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenPath.h"

namespace engine {

// Moves a point along a path that starts where the point is when the tween starts and runs through the
// waypoints at constant speed, eased along its length. Create them with Tweens::Path.
class PathTween : public Tween {
public:
    using Getter = std::function<glm::vec3()>;
    using Setter = std::function<void(glm::vec3)>;

    PathTween(Getter getter, Setter setter, std::vector<glm::vec3> waypoints, float duration, PathType type,
              int samplesPerSegment);

    PathType Type() const { return type_; }
    // The path, once the tween has started.
    const std::optional<TweenPath>& Path() const { return path_; }

protected:
    void Startup() override;
    void Apply(float easedFraction, int cycle) override;

private:
    Getter getter_;
    Setter setter_;
    std::vector<glm::vec3> waypoints_;
    PathType type_;
    int samplesPerSegment_;
    std::optional<TweenPath> path_;
};

}  // namespace engine
