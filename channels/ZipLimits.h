#pragma once

#include <cstdint>

namespace quilby {

// How much one package may hold when it is read: a package past either bound is refused, so a hostile
// or damaged archive cannot fill the phone's storage or memory.
struct ZipLimits {
    static constexpr std::uint64_t kMaxEntries = 4096;
    static constexpr std::uint64_t kMaxUnpackedBytes = std::uint64_t{512} * 1024 * 1024;

    std::uint64_t maxEntries = kMaxEntries;
    std::uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
};

}  // namespace quilby
