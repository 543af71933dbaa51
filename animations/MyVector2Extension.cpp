/*
 * Widens 2-vectors to 3-vectors, reserving the full size first so that filling the result never
 * reallocates.
 */
#include "animations/MyVector2Extension.h"

namespace quilby {

std::vector<glm::vec3> MyVector2Extension::ToVector3Array(std::span<const glm::vec2> points) {
    std::vector<glm::vec3> converted;
    converted.reserve(points.size());
    for (const glm::vec2 point : points) converted.emplace_back(point, 0);
    return converted;
}

}  // namespace quilby
