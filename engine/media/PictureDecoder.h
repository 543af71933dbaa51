#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/media/MediaHeader.h"

namespace engine {

class Texture;

// Still pictures (PNG or JPEG, told apart by their content) decoded within the media limits: a picture
// larger than the limit on a side comes out scaled down to fit, its texture keeping the size the picture
// declares; one whose decode would need more memory than allowed is refused from its header alone.
// Safe on any thread.
class PictureDecoder {
public:
    struct Result {
        // Null when the picture cannot be decoded.
        std::shared_ptr<Texture> texture;
        // Why the picture cannot be decoded, or what was wrong with one decoded anyway; empty otherwise.
        std::string problem;
    };

    // The declared size and decoded memory, without decoding.
    static MediaHeader ReadHeader(std::string_view bytes);
    static Result Decode(std::string_view bytes);
};

}  // namespace engine
