#pragma once

#include <span>
#include <string_view>

#include "animations/RotationMode.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"

namespace quilby {

// The member names of an enumeration the documents store, in ascending value order: member i is named
// at index i. The stored form writes them and the panels' drop-downs list them.
std::span<const std::string_view> NamesOf(engine::Ease);
std::span<const std::string_view> NamesOf(engine::PathType);
std::span<const std::string_view> NamesOf(RotationMode);

}  // namespace quilby
