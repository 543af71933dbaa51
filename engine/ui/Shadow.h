#pragma once

#include "engine/ui/OffsetCopyEffect.h"

namespace engine {

// A drop shadow: one flat-coloured copy of the graphic behind it, moved by the effect distance.
class Shadow : public ComponentOf<Shadow, OffsetCopyEffect> {
public:
    static constexpr const char* kTypeName = "Shadow";

protected:
    std::size_t Offsets(OffsetList& offsets) const override;
};

}  // namespace engine
