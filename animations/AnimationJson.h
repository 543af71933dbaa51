#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/OnlineInfo.h"

namespace quilby {

// The stored JSON forms of "animation.json", "imageclone.json" and "onlineinfo.json". Writing fails only
// for an effect of a class that is not stored; reading fails on text that is not JSON, on a member of the
// wrong kind, on an effect of an unknown "$type" and on a document of more than 256 layers or a layer of
// more than 64 effects. Every failure is logged and gives nothing.

std::optional<std::string> SerializeChannelAnimation(const ChannelAnimation& animation);
// The layers' effects point at their layers at once; the document's own fix-up (back references to it,
// the background fitted to the stage) runs on the main thread: at once there, else at its next frame.
std::unique_ptr<ChannelAnimation> DeserializeChannelAnimation(std::string_view text);

std::optional<std::string> SerializeAnimatedImage(const AnimatedImage& image);
// The layer belongs to no document; its effects point at it.
std::unique_ptr<AnimatedImage> DeserializeAnimatedImage(std::string_view text);

std::optional<OnlineInfo> DeserializeOnlineInfo(std::string_view text);

}  // namespace quilby
