#pragma once

#include <memory>
#include <vector>

#include "engine/media/Texture.h"

namespace engine {

// A GIF's frames composed to full size, each with the seconds it stays on screen.
struct GifAnimation {
    std::vector<std::shared_ptr<Texture>> frames;
    std::vector<float> delays;

    bool Empty() const { return frames.empty(); }
};

}  // namespace engine
