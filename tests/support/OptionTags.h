#pragma once

#include <string>
#include <vector>

#include "animations/Option.h"

namespace testsupport {

// The options' labels in order; without a text controller a label is its own translation id.
inline std::vector<std::string> OptionTags(const quilby::OptionList& options) {
    std::vector<std::string> tags;
    for (const auto& option : options) tags.push_back(option->tag);
    return tags;
}

}  // namespace testsupport
