#pragma once

#include "animations/Animation.h"

namespace quilby {

// Scrolls the layer's picture inside its rectangle, in the direction (offsetX, offsetY) at speedPerSecond.
class ScrollAnimation : public EffectOf<ScrollAnimation, Animation> {
public:
    static constexpr const char* kTypeName = "ScrollAnimation";

    float offsetX = 0;
    float offsetY = 0;
    float speedPerSecond = 0;
};

}  // namespace quilby
