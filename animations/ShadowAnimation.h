#pragma once

#include "animations/OffsetCopyAnimation.h"

namespace engine {
class Shadow;
}

namespace quilby {

// A drop shadow that grows from under the layer to its direction over the fill time.
class ShadowAnimation final : public OffsetCopyAnimation<ShadowAnimation, engine::Shadow> {
public:
    static constexpr const char* kTypeName = "ShadowAnimation";
    static constexpr FieldName kColorField{"shadowColor", "editor.title.shadowcolor"};
    static constexpr FieldName kDirectionField{"shadowDirection", "editor.title.shadowdirection"};
    static constexpr FieldName kFillTimeField{"shadowFillTime", "editor.title.shadowfilltime",
                                              "editor.description.shadowfilltime"};
};

extern template class OffsetCopyAnimation<ShadowAnimation, engine::Shadow>;

}  // namespace quilby
