#pragma once

#include <cstddef>

namespace engine {

// Bounds on what decoding media may take, so that a hostile or damaged file cannot exhaust the phone.
struct MediaLimits {
    // Pictures larger than this on a side are decoded scaled down to fit; videos larger are refused.
    static constexpr int kMaxSide = 4096;
    // The most memory one picture's decode may need, and the most decoded media one package may hold.
    static constexpr std::size_t kMaxDecodedBytes = std::size_t{256} << 20;
};

}  // namespace engine
