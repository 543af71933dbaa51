#pragma once

#include <stdexcept>

namespace quilby {

// An effect cannot act on its layer's display objects (one is gone or lacks a part the effect needs).
// Thrown while starting or stopping; the effect logs it and the others go on.
class EffectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quilby
