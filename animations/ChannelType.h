#pragma once

#include <string_view>

namespace quilby {

// The two kinds of animation document: the looping picture on a tile and the full-screen banner.
enum class CHANNELTYPE { ICON = 0, BANNER = 1 };

constexpr std::string_view ChannelTypeName(CHANNELTYPE type) {
    return type == CHANNELTYPE::BANNER ? "BANNER" : "ICON";
}

}  // namespace quilby
