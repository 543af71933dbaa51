#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quilby {

// Base64 with the standard alphabet and "=" padding, as channel files carry their app icons.
std::string EncodeBase64(std::string_view bytes);
// The bytes of a padded Base64 text; none for a length that is not a multiple of four, a character
// outside the alphabet, padding anywhere but at the end, or stray bits left in the last character.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace quilby
