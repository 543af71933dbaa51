/*
 * Advances and clears the static frame clock; Reset leaves target rate and vsync alone.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(double delta) {
    deltaTime_ = static_cast<float>(delta);
    time_ += delta;
    ++frameCount_;
}

void Time::Reset() {
    deltaTime_ = 0;
    time_ = 0;
    frameCount_ = 0;
}

}  // namespace engine
