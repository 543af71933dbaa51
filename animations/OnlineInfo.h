#pragma once

#include <cstdint>
#include <string>

namespace quilby {

// Who made a downloaded animation and which package of it this is, as the animation service wrote it into
// "onlineinfo.json". The launcher only reads it.
struct OnlineInfo {
    std::string authorName;
    std::string authorId;
    std::string animationId;
    std::int32_t bundle = 0;

    bool operator==(const OnlineInfo&) const = default;
};

}  // namespace quilby
