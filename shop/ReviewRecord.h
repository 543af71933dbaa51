#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quilby {

// One review as the service sends it: its id, the reviewer, the stars and the text.
struct ReviewRecord {
    static constexpr int kMaxStars = 5;

    std::string id;
    std::string username;
    int rating = 0;
    std::string description;

    // None, logged, unless the record is an object with a text "id" and a whole-number "rating". A
    // missing or non-text name or text reads as empty; stars past 0 to kMaxStars read as the nearest.
    static std::optional<ReviewRecord> Read(const nlohmann::json& record);
};

}  // namespace quilby
