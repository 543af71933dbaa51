#pragma once

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace engine {

// Nine quads: fixed corners, stretched edges and middle. Borders are (left, bottom, right, top), in the
// mesh's units and in texture fractions; borders wider than the rectangle shrink to fit it. uvInset skips
// a margin of that fraction on every side of the texture.
void AddNineSlice(Mesh& mesh, glm::vec2 min, glm::vec2 max, glm::vec4 border, glm::vec4 uvBorder,
                  glm::vec4 color, float uvInset = 0);

}  // namespace engine
