#pragma once

#include "engine/ui/OffsetCopyEffect.h"

namespace engine {

// A rim around the graphic: eight flat-coloured copies behind it, moved out by the effect distance to the
// sides and along the diagonals.
class Outline : public ComponentOf<Outline, OffsetCopyEffect> {
public:
    static constexpr const char* kTypeName = "Outline";
    static constexpr int kCopies = 8;

protected:
    std::size_t Offsets(OffsetList& offsets) const override;
};

}  // namespace engine
