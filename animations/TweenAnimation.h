#pragma once

#include "animations/Animation.h"
#include "engine/tween/Ease.h"

namespace quilby {

// An effect carried out by tweens, with the ease they run with.
class TweenAnimation : public Animation {
public:
    engine::Ease ease = engine::kDefaultEase;
};

}  // namespace quilby
