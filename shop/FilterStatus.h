#pragma once

namespace quilby {

// A search filter's three states; the number is what the service receives.
enum class FilterStatus { FORBIDDEN = 0, NEUTRAL = 1, ENFORCED = 2 };

}  // namespace quilby
