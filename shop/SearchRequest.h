#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shop/FilterStatus.h"

namespace quilby {

// One search filter as the service receives it: its query name and its state.
struct SearchFilter {
    std::string id;
    FilterStatus status = FilterStatus::NEUTRAL;
};

// What a search asks for, and the search segment of its path.
struct SearchRequest {
    std::string search;
    std::string author;
    // "popular", "newest" or "oldest".
    std::string sort = "popular";
    // From 1.
    int page = 1;
    // Every filter is sent in order, the neutral ones too; none when there is no list.
    std::optional<std::vector<SearchFilter>> filters;
    // All animations of that user, and nothing else.
    std::string overrideId;
    // The uploads waiting for moderation, and nothing else (unless overrideId is set).
    bool overrideReview = false;
    bool onlyFavorites = false;

    // "sort=...&..." with every value percent-encoded, for one path segment.
    std::string Segment() const;
    // "/animations/search/SEGMENT/PAGE".
    std::string Path() const;
};

}  // namespace quilby
