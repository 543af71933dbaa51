/*
 * Parses the raw target of a search request. FromTarget cuts first and decodes afterwards: it
 * drops the query string and the prefix, reads the page, then splits the segment into pairs, which
 * PercentDecode decodes and Apply stores. The first problem ends it with a reason in error, and no
 * half-filled query is returned.
 */
#include "server/SearchQuery.h"

#include <charconv>

namespace quilby::service {
namespace {

constexpr std::string_view kPrefix = "/animations/search/";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole text must be the number: "12x" ends early and is refused, as is "+3". A number too
// large for an int gives an error, not a wrapped value.
std::optional<int> SmallNumber(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

bool IsFilterName(const std::string& name) {
    return name == "staticFilter" || name == "iconFilter" || name == "videoFilter";
}

// Success is read from error being empty, so error must be empty on entry; text left in it would
// make every pair fail. When a name comes twice, the later value wins.
bool Apply(SearchQuery& query, const std::string& name, const std::string& value, std::string& error) {
    if (name == "sort") {
        if (value != "popular" && value != "newest" && value != "oldest") error = "unknown sort " + value;
        query.sort = value;
    } else if (name == "authorId") {
        query.authorId = value;
    } else if (name == "needsReview") {
        query.needsReview = value == "1";
    } else if (name == "search") {
        query.search = value;
    } else if (name == "author") {
        query.author = value;
    } else if (name == "onlyFavorites") {
        query.onlyFavorites = value == "1";
    } else if (IsFilterName(name)) {
        const auto status = SmallNumber(value, 0, 2);
        if (!status)
            error = name + " takes 0, 1 or 2";
        else
            query.filters[name] = *status;
    } else {
        error = "unknown search member " + name;
    }
    return error.empty();
}

}  // namespace

std::optional<std::string> SearchQuery::PercentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie within the text: in "a%2" the sign is at 1, and 1 + 2 >= 3 refuses
        // it.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a "/". A "+" is copied as it is, not turned into a space.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<SearchQuery> SearchQuery::FromTarget(std::string_view rawTarget, std::string& error) {
    std::string_view path = rawTarget.substr(0, rawTarget.find('?'));
    if (!path.starts_with(kPrefix)) {
        error = "not a search";
        return std::nullopt;
    }
    path.remove_prefix(kPrefix.size());
    const auto slash = path.find('/');
    if (slash == std::string_view::npos || path.find('/', slash + 1) != std::string_view::npos) {
        error = "a search is /animations/search/SEGMENT/PAGE";
        return std::nullopt;
    }
    SearchQuery query;
    const auto page = SmallNumber(path.substr(slash + 1), 1, 1'000'000);
    if (!page) {
        error = "the page is a number from 1";
        return std::nullopt;
    }
    query.page = *page;
    std::string_view segment = path.substr(0, slash);
    // Each turn cuts one pair off the front. Empty pairs, as between the signs of "&&", are
    // skipped, so an empty segment leaves the defaults.
    while (!segment.empty()) {
        const auto amp = segment.find('&');
        const std::string_view pair = segment.substr(0, amp);
        segment = amp == std::string_view::npos ? std::string_view{} : segment.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first "=" splits: "search=a=b" has the value "a=b", and a name without "=" gets
        // an empty value.
        const auto equals = pair.find('=');
        const auto name = PercentDecode(pair.substr(0, equals));
        const auto value =
            PercentDecode(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
        if (!name || !value) {
            error = "bad percent-encoding in the search";
            return std::nullopt;
        }
        if (!Apply(query, *name, *value, error)) return std::nullopt;
    }
    return query;
}

}  // namespace quilby::service
