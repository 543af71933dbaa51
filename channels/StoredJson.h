#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quilby {

// The one JSON form of every file the launcher stores (channel files, animation documents, online
// identities): members in the order they are set, and decimals held as single-precision floats, so they
// are written in their shortest round-trip form with ".0" kept on whole values (0.1 as 0.1, 5 as 5.0).
using StoredJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                        std::uint64_t, float>;

}  // namespace quilby
