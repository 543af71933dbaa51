/*
 * Supplies the member names of the stored enumerations. The overload is picked by the argument's
 * type alone, and its value is ignored. The spans point at static storage, so they stay valid
 * after the call.
 */
#include "animations/EnumMemberNames.h"

#include <array>

namespace quilby {
namespace {

// The order has to follow the enumerators' values, because a name is found by its index.
constexpr std::array<std::string_view, 2> kRotationModeNames{"ALWAYS_RIGHT", "SHORTEST"};
constexpr std::array<std::string_view, 3> kPathTypeNames{"Linear", "CatmullRom", "CubicBezier"};

const std::array<std::string_view, engine::kEaseCount>& EaseNames() {
    // Filled from the engine on the first call; C++ runs this initialisation once even when
    // several threads arrive together.
    static const std::array<std::string_view, engine::kEaseCount> names = [] {
        std::array<std::string_view, engine::kEaseCount> all{};
        for (int i = 0; i < engine::kEaseCount; ++i)
            all[static_cast<size_t>(i)] = engine::EaseName(static_cast<engine::Ease>(i));
        return all;
    }();
    return names;
}

}  // namespace

std::span<const std::string_view> NamesOf(engine::Ease) {
    return EaseNames();
}
std::span<const std::string_view> NamesOf(engine::PathType) {
    return kPathTypeNames;
}
std::span<const std::string_view> NamesOf(RotationMode) {
    return kRotationModeNames;
}

}  // namespace quilby
