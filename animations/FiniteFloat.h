#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace quilby {

// The nearest finite float: stored documents hold no NaN or infinity, which JSON cannot write.
inline float FiniteFloat(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLargest = std::numeric_limits<float>::max();
    return std::clamp(value, -kLargest, kLargest);
}

}  // namespace quilby
