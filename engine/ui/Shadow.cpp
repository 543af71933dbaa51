#include "engine/ui/Shadow.h"

namespace engine {

std::vector<glm::vec2> Shadow::Offsets() const {
    return {EffectDistance()};
}

}  // namespace engine
