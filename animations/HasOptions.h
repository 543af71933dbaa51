#pragma once

#include "animations/Option.h"

namespace quilby {

// Something the editor shows as a column of controls, one per option, in list order.
class HasOptions {
public:
    virtual ~HasOptions() = default;
    virtual OptionList GetOptions() = 0;
};

}  // namespace quilby
