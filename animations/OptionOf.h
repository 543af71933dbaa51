#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "animations/FiniteFloat.h"
#include "animations/Option.h"
#include "animations/RotationMode.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"
#include "launcher/TextController.h"

namespace quilby {

// The kind of value an option of type T edits; colours are RGBA in 0..1.
template <class T>
constexpr OptionType OptionTypeOf() {
    if constexpr (std::is_same_v<T, int>)
        return OptionType::Int;
    else if constexpr (std::is_same_v<T, float>)
        return OptionType::Float;
    else if constexpr (std::is_same_v<T, glm::vec2>)
        return OptionType::Vector2;
    else if constexpr (std::is_same_v<T, glm::vec3>)
        return OptionType::Vector3;
    else if constexpr (std::is_same_v<T, glm::vec4>)
        return OptionType::Color;
    else if constexpr (std::is_same_v<T, engine::Ease>)
        return OptionType::Ease;
    else if constexpr (std::is_same_v<T, engine::PathType>)
        return OptionType::PathType;
    else if constexpr (std::is_same_v<T, RotationMode>)
        return OptionType::RotationMode;
    else if constexpr (std::is_same_v<T, bool>)
        return OptionType::Bool;
    else if constexpr (std::is_same_v<T, std::string>)
        return OptionType::String;
    else if constexpr (std::is_same_v<T, std::vector<glm::vec2>>)
        return OptionType::Vector2List;
    else
        static_assert(sizeof(T) == 0, "no option type for this value type");
}

// The value with every decimal in it made finite.
template <class T>
T FiniteValue(T value) {
    if constexpr (std::is_same_v<T, float>) {
        return FiniteFloat(value);
    } else if constexpr (std::is_same_v<T, glm::vec2> || std::is_same_v<T, glm::vec3> ||
                         std::is_same_v<T, glm::vec4>) {
        for (int i = 0; i < T::length(); ++i) value[i] = FiniteFloat(value[i]);
        return value;
    } else if constexpr (std::is_same_v<T, std::vector<glm::vec2>>) {
        for (auto& point : value) point = FiniteValue(point);
        return value;
    } else {
        return value;
    }
}

// An option of a value type T, read and written through closures over the edited object. What it writes
// is made finite first.
template <class T>
class OptionOf : public Option {
public:
    OptionOf(std::string label, std::optional<std::string> description, QuilbyGetter<T> get,
             QuilbySetter<T> set)
        : Option(OptionTypeOf<T>(), std::move(label), std::move(description)),
          getter(std::move(get)),
          setter([set = std::move(set)](T value) { set(FiniteValue(std::move(value))); }) {}

    QuilbyGetter<T> getter;
    QuilbySetter<T> setter;
};

template <class T>
std::unique_ptr<OptionOf<T>> Option::Create(std::string_view tagId, std::optional<std::string_view> infoId,
                                            QuilbyGetter<T> getter, QuilbySetter<T> setter) {
    std::optional<std::string> info;
    if (infoId) info = TextController::GetTranslation(*infoId);
    return std::make_unique<OptionOf<T>>(TextController::GetTranslation(tagId), std::move(info),
                                         std::move(getter), std::move(setter));
}

template <class T>
std::unique_ptr<OptionOf<T>> Option::Create(std::string_view tagId, QuilbyGetter<T> getter,
                                            QuilbySetter<T> setter) {
    return Create<T>(tagId, std::nullopt, std::move(getter), std::move(setter));
}

// An option that reaches its object only while the object lives: get(object) reads and set(object,
// value) writes. Once the object is gone the option reads T's default and writes nothing, so a panel
// that outlives what it edits stays harmless.
template <class T, class Owner, class Get, class Set>
std::unique_ptr<OptionOf<T>> BoundOption(Owner& owner, std::string_view tagId,
                                         std::optional<std::string_view> infoId, Get get, Set set) {
    const engine::Ref<Owner> ref(&owner);
    return Option::Create<T>(
        tagId, infoId,
        [ref, get] {
            const Owner* object = ref.Get();
            return object ? T(get(*object)) : T{};
        },
        [ref, set](T value) {
            if (Owner* object = ref.Get()) set(*object, std::move(value));
        });
}

// An option over one of owner's own fields, which lives exactly as long as owner does.
template <class T, class Owner>
std::unique_ptr<OptionOf<T>> FieldOption(Owner& owner, std::string_view tagId, T& field,
                                         std::optional<std::string_view> infoId = std::nullopt) {
    return BoundOption<T>(
        owner, tagId, infoId, [&field](const Owner&) { return field; },
        [&field](Owner&, T value) { field = std::move(value); });
}

// The x and y of one of owner's 3-vector fields; writing stores (x, y, 0).
template <class Owner>
std::unique_ptr<OptionOf<glm::vec2>> PlanarOption(Owner& owner, std::string_view tagId, glm::vec3& field,
                                                  std::optional<std::string_view> infoId = std::nullopt) {
    return BoundOption<glm::vec2>(
        owner, tagId, infoId, [&field](const Owner&) { return glm::vec2(field); },
        [&field](Owner&, glm::vec2 value) { field = glm::vec3(value, 0); });
}

}  // namespace quilby
