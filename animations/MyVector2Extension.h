#pragma once

#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace quilby {

// What 2-vectors become where the engine wants 3-vectors.
class MyVector2Extension {
public:
    // The same points with z = 0, in order.
    static std::vector<glm::vec3> ToVector3Array(std::span<const glm::vec2> points);
};

}  // namespace quilby
