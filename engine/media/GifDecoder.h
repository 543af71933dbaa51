#pragma once

#include <filesystem>
#include <string_view>

#include "engine/media/GifAnimation.h"
#include "engine/media/MediaHeader.h"

namespace engine {

// Decodes GIF files into composed frames: each frame is drawn over the previous ones as its disposal
// asks (keep, clear to transparent, or restore what was there), transparent pixels let earlier frames
// show through. A file that breaks part-way keeps the frames completed before the break (with a logged
// warning); one without any frame gives an empty animation and a logged error. Safe on any thread.
class GifDecoder {
public:
    // The logical screen's size and the memory the frames a decode keeps take, from walking the blocks
    // without expanding any image.
    static MediaHeader ReadHeader(std::string_view bytes);
    static GifAnimation Decode(std::string_view bytes);
    static GifAnimation Load(const std::filesystem::path& path);
};

}  // namespace engine
