#pragma once

#include <glm/glm.hpp>

// Colours by hue, saturation and value, each 0..1, as the cursors' colours are given.
namespace quilby::HsvColor {

glm::vec4 FromHsv(float hue, float saturation, float value, float alpha = 1);
// Hue, saturation and value of a colour's red, green and blue.
glm::vec3 ToHsv(glm::vec4 color);

}  // namespace quilby::HsvColor
