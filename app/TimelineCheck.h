#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quilby {

class ChannelAnimation;

// What the timing of a document lets a viewer see: layers that never come on screen, effects whose
// window never opens while their layer is shown, and fade-ins that run on a layer that is already
// opaque. A banner's timeline runs on from 0; an icon's wraps at its duration.
class TimelineCheck {
public:
    struct Finding {
        // Indexes into the document's layers and the layer's effects; no effect for the layer itself.
        std::size_t layer;
        std::optional<std::size_t> effect;
        // "never shows" or "never runs".
        std::string verdict;
        std::string reason;
    };

    // Disabled layers are left out: they are hidden on purpose.
    static std::vector<Finding> Check(const ChannelAnimation& animation);
};

}  // namespace quilby
