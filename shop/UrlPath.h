#pragma once

#include <string>
#include <string_view>

namespace quilby {

// Values placed into a request path.
class UrlPath {
public:
    // Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~"),
    // so that a value is one path segment whatever it holds. A value of only "." or ".." has its dots
    // encoded too, so that it is never read as a step to the folder above.
    static std::string Encode(std::string_view value);
};

}  // namespace quilby
