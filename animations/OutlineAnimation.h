#pragma once

#include "animations/OffsetCopyAnimation.h"

namespace engine {
class Outline;
}

namespace quilby {

// The glow: a rim around the layer's shape that grows to its direction over the fill time.
class OutlineAnimation final : public OffsetCopyAnimation<OutlineAnimation, engine::Outline> {
public:
    static constexpr const char* kTypeName = "OutlineAnimation";
    static constexpr FieldName kColorField{"outlineColor", "editor.title.outlinecolor"};
    static constexpr FieldName kDirectionField{"outlineDirection", "editor.title.outlinedirection"};
    static constexpr FieldName kFillTimeField{"outlineFillTime", "editor.title.outlinefilltime",
                                              "editor.description.outlinefilltime"};
};

extern template class OffsetCopyAnimation<OutlineAnimation, engine::Outline>;

}  // namespace quilby
