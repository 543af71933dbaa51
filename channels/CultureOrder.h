#pragma once

#include <string_view>

namespace quilby {

// Orders names the way a person reads them: by the user's locale where the system has one, else
// letters compared without case, ties broken by the exact text.
class CultureOrder {
public:
    static bool Less(std::string_view a, std::string_view b);
};

}  // namespace quilby
