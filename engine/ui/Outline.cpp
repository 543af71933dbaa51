#include "engine/ui/Outline.h"

#include <cmath>

namespace engine {

std::size_t Outline::Offsets(OffsetList& offsets) const {
    glm::vec2 d = glm::abs(EffectDistance());
    // The diagonal copies sit as far out as the side ones, which keeps the rim's width even around curves.
    glm::vec2 c = d * static_cast<float>(std::sqrt(0.5));
    offsets = {
        {{d.x, 0}, {-d.x, 0}, {0, d.y}, {0, -d.y}, {c.x, c.y}, {-c.x, c.y}, {c.x, -c.y}, {-c.x, -c.y}}};
    return offsets.size();
}

}  // namespace engine
