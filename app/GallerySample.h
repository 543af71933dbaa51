#pragma once

#include <memory>

#include "engine/core/Component.h"

namespace quilby {

class ChannelAnimation;

// Keeps the gallery's sample document for as long as the gallery shows the panels that edit it.
class GallerySample : public engine::ComponentOf<GallerySample> {
public:
    static constexpr const char* kTypeName = "GallerySample";

    std::shared_ptr<ChannelAnimation> document;
};

}  // namespace quilby
