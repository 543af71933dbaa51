#pragma once

#include <cstddef>
#include <string>

namespace engine {

// What a media file's header declares, read without decoding its pictures: the size it declares, how
// much memory its decoded pictures take (after any scaling down), and why it cannot be decoded.
struct MediaHeader {
    int width = 0;
    int height = 0;
    std::size_t decodedBytes = 0;
    // Empty when the media can be decoded as far as its header tells.
    std::string problem;

    bool Decodable() const { return problem.empty(); }
};

}  // namespace engine
