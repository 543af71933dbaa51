#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// Expands the LZW-coded data of one GIF image into palette indices.
class GifLzwDecoder {
public:
    // data: the image's sub-blocks joined; minCodeSize: the byte before them. Gives at most pixelCount
    // indices, fewer when the data ends early or turns out corrupt (what came before stays usable).
    static std::vector<std::uint8_t> Expand(std::string_view data, int minCodeSize, std::size_t pixelCount);
};

}  // namespace engine
