#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {

// A colour as "#RRGGBB" (opaque) or "#RRGGBBAA" text, and back.
class ColorHex {
public:
    static std::string Format(glm::vec4 colour);
    // Six or eight hex digits, with or without the leading "#", upper or lower case; anything else is
    // no colour.
    static std::optional<glm::vec4> Parse(std::string_view text);
};

}  // namespace engine
