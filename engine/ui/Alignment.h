#pragma once

#include <string_view>

#include <glm/glm.hpp>

namespace engine {

class PropertyReader;

// Where content sits inside a rectangle: text in its box, children in a layout group.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The alignment as fractions of the free space before the content: x from the left (0, 0.5, 1) and y from
// the bottom (0 for the lower row, 1 for the upper row), as y points up.
glm::vec2 AlignmentFraction(Alignment alignment);

// Reads an alignment by its lowerCamelCase name ("upperLeft" ... "lowerRight").
Alignment ReadAlignment(const PropertyReader& reader, std::string_view key, Alignment fallback);

}  // namespace engine
