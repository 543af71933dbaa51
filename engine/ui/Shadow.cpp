/*
 * Gives the base effect a single offset, the effect distance.
 */
#include "engine/ui/Shadow.h"

namespace engine {

std::size_t Shadow::Offsets(OffsetList& offsets) const {
    offsets[0] = EffectDistance();
    return 1;
}

}  // namespace engine
