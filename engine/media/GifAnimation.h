#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/media/Texture.h"

namespace engine {

// A GIF's frames composed to full size, each with the seconds it stays on screen.
struct GifAnimation {
    std::vector<std::shared_ptr<Texture>> frames;
    std::vector<float> delays;
    // Why reading stopped before the end (the frames before stay), or why nothing was read; empty for a
    // whole file.
    std::string problem;

    bool Empty() const { return frames.empty(); }
};

}  // namespace engine
