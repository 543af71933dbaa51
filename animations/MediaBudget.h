#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/media/MediaHeader.h"

namespace quilby {

class AnimatedImage;
class ChannelAnimation;

// The decoded media one package may hold: its pictures, GIF frames and videos together, counted from the
// sizes their headers declare, before any of them is decoded.
class MediaBudget {
public:
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    // What the layer's media file in extracted declares; nothing for a layer without a media file.
    static std::optional<engine::MediaHeader> ReadLayerHeader(const AnimatedImage& layer,
                                                              const std::filesystem::path& extracted);
    // Why the document's media, unpacked into extracted, is past the budget; nothing when it fits.
    static std::optional<std::string> Exceeded(const ChannelAnimation& animation,
                                               const std::filesystem::path& extracted);
};

}  // namespace quilby
