#pragma once

#include <string>
#include <string_view>

namespace quilby {

// The text with every character that file names may not hold, and every character that means something
// in a URL (& + $ , / ; : = ? @), turned into "z", so it can name a file or a clip anywhere.
std::string MakeFileSafe(std::string_view text);

}  // namespace quilby
