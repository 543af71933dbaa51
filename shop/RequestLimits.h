#pragma once

#include <cstddef>

namespace quilby {

// How long a request may take and how large its answer may be.
struct RequestLimits {
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 60;
    std::size_t maxAnswerBytes = std::size_t{1} << 20;
};

}  // namespace quilby
