#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quilby::service {

// The search segment of "/animations/search/SEGMENT/PAGE", read from the raw request target so that an
// encoded "/" or "&" inside a value cannot split it: "sort=...&name=value..." with each name and value
// percent-decoded on its own.
struct SearchQuery {
    std::string sort = "popular";
    std::string authorId;
    bool needsReview = false;
    std::string search;
    std::string author;
    bool onlyFavorites = false;
    // staticFilter, iconFilter or videoFilter -> 0 FORBIDDEN, 1 NEUTRAL, 2 ENFORCED.
    std::map<std::string, int> filters;
    int page = 1;

    // None, with the reason in error, for a target that is not a well-formed search.
    static std::optional<SearchQuery> FromTarget(std::string_view rawTarget, std::string& error);
    static std::optional<std::string> PercentDecode(std::string_view text);
};

}  // namespace quilby::service
