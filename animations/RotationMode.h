#pragma once

namespace quilby {

// ALWAYS_RIGHT turns by the whole difference of the angles (720 is two turns); SHORTEST takes the
// shortest way to the final orientation.
enum class RotationMode { ALWAYS_RIGHT = 0, SHORTEST = 1 };

}  // namespace quilby
