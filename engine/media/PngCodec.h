#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/MediaHeader.h"

namespace engine {

class Texture;

// PNG through libspng. Decoding is bounded: the header is read first, a picture larger than the media limit
// on a side is decoded row by row into a box filter (never held at full size), and chunk sizes are capped.
// Transparent colours (tRNS) of grey and colour pictures become alpha. Safe on any thread.
class PngCodec {
public:
    static bool IsPng(std::string_view bytes);
    static MediaHeader ReadHeader(std::string_view bytes);
    // Null with problem set when the bytes do not decode whole.
    static std::shared_ptr<Texture> Decode(std::string_view bytes, std::string& problem);
    // Empty with problem set on failure.
    static std::string Encode(int width, int height, const std::vector<std::uint8_t>& rgba,
                              std::string& problem);
};

}  // namespace engine
