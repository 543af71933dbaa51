#pragma once

#include <memory>
#include <string>

#include "animations/Animation.h"
#include "animations/StoredForm.h"

namespace quilby {

// The stored form of an effect: "$type" (class name, ", ", the app's module name) first, then the
// class's own members, the ease of tweened effects, and the timing members. Both throw StoredFormError.
StoredJson WriteEffect(const Animation& animation);
// what names the entry in error texts. An entry without "$type", or naming a class that is not an
// effect, cannot be read.
std::unique_ptr<Animation> ReadEffect(const StoredJson& entry, const std::string& what);

}  // namespace quilby
