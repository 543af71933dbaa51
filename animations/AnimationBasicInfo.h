#pragma once

#include <string>

#include "animations/DateTime.h"

namespace quilby {

// One row of an animation list: enough to show and pick a document without loading it.
struct AnimationBasicInfo {
    std::string animationName;
    std::string animationFileName;
    DateTime animationLastEdited{};
    bool isOnline = false;
};

}  // namespace quilby
