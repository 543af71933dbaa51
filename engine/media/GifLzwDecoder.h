#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace engine {

// Expands the LZW-coded data of one GIF image into palette indices.
class GifLzwDecoder {
public:
    // Receives the indices in order, a run at a time.
    using Sink = std::function<void(const std::uint8_t* indices, std::size_t count)>;

    // data: the image's sub-blocks joined; minCodeSize: the byte before them. Hands at most pixelCount
    // indices to sink, fewer when the data ends early or turns out corrupt (what came before stays
    // usable), and gives how many it handed over. Holds no more than one table's worth of indices.
    static std::size_t Expand(std::string_view data, int minCodeSize, std::size_t pixelCount,
                              const Sink& sink);
};

}  // namespace engine
