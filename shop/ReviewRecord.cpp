/*
 * Reads one review from the service's JSON, refusing it when the id or stars are unusable but
 * tolerating missing texts.
 */
#include "shop/ReviewRecord.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace quilby {
namespace {

std::string TextOf(const nlohmann::json& record, const char* key) {
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::optional<ReviewRecord> ReviewRecord::Read(const nlohmann::json& record) {
    if (!record.is_object()) {
        engine::Log::Error("A review that is not an object was left out");
        return std::nullopt;
    }
    const auto id = record.find("id");
    const auto rating = record.find("rating");
    // Stars written as 4.0 are refused too, since the parser holds them as a floating-point
    // number.
    if (id == record.end() || !id->is_string() || rating == record.end() || !rating->is_number_integer()) {
        engine::Log::Error("A review without a text id and whole-number stars was left out");
        return std::nullopt;
    }
    // Read wide and clamped before narrowing: 9 becomes 5 and -2 becomes 0, while 4294967297 cast
    // straight to int would typically pass as 1.
    const auto stars = rating->get<long long>();
    return ReviewRecord{.id = id->get<std::string>(),
                        .username = TextOf(record, "username"),
                        .rating = static_cast<int>(std::clamp<long long>(stars, 0, kMaxStars)),
                        .description = TextOf(record, "description")};
}

}  // namespace quilby
