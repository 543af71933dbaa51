#pragma once

#include <string>
#include <string_view>

namespace quilby {

// UTF-8 text in lower case by the Unicode case rules, the same whatever the user's language ("Ñandú" gives
// "ñandú"). Bytes that are not UTF-8 are kept as they are.
std::string ToLowerInvariant(std::string_view text);

}  // namespace quilby
