#pragma once

#include "animations/Option.h"

namespace quilby {

class Animation;

// The effect's options: one for every field its VisitFields gives a label, the bases' fields first. Each
// option reaches its field only while the effect lives.
OptionList FieldOptions(Animation& effect);

}  // namespace quilby
