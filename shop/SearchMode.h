#pragma once

namespace quilby {

// What the result list shows: a search with the search screen's criteria, the user's own uploads, the
// uploads waiting for a moderator, or every animation of one author.
enum class SearchMode { REGULAR = 0, MY_ANIMATIONS = 1, REVIEW = 2, AUTHOR_SEARCH = 3 };

}  // namespace quilby
