/*
 * Builds the path of a search request: Segment joins the criteria, Path adds the route and the
 * page.
 */
#include "shop/SearchRequest.h"

#include "shop/UrlPath.h"

namespace quilby {

std::string SearchRequest::Segment() const {
    std::string segment = "sort=" + UrlPath::Encode(sort);
    // An author id wins over the review queue, and either one leaves out texts, favourites and
    // filters: id "7" gives "sort=popular&authorId=7".
    if (!overrideId.empty()) return segment + "&authorId=" + UrlPath::Encode(overrideId);
    if (overrideReview) return segment + "&needsReview=1";
    if (!search.empty()) segment += "&search=" + UrlPath::Encode(search);
    if (!author.empty()) segment += "&author=" + UrlPath::Encode(author);
    if (onlyFavorites) segment += "&onlyFavorites=1";
    for (const SearchFilter& filter : filters.value_or(std::vector<SearchFilter>{}))
        segment += "&" + UrlPath::Encode(filter.id) + "=" + std::to_string(static_cast<int>(filter.status));
    return segment;
}

std::string SearchRequest::Path() const {
    return "/animations/search/" + Segment() + "/" + std::to_string(page);
}

}  // namespace quilby
