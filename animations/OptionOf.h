#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/Option.h"
#include "animations/RotationMode.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenPath.h"
#include "launcher/TextController.h"

namespace quilby {

template <class T>
struct OptionTypeOf;
template <>
struct OptionTypeOf<int> {
    static constexpr OptionType value = OptionType::Int;
};
template <>
struct OptionTypeOf<float> {
    static constexpr OptionType value = OptionType::Float;
};
template <>
struct OptionTypeOf<glm::vec2> {
    static constexpr OptionType value = OptionType::Vector2;
};
template <>
struct OptionTypeOf<glm::vec3> {
    static constexpr OptionType value = OptionType::Vector3;
};
// Colours are RGBA in 0..1.
template <>
struct OptionTypeOf<glm::vec4> {
    static constexpr OptionType value = OptionType::Color;
};
template <>
struct OptionTypeOf<engine::Ease> {
    static constexpr OptionType value = OptionType::Ease;
};
template <>
struct OptionTypeOf<engine::PathType> {
    static constexpr OptionType value = OptionType::PathType;
};
template <>
struct OptionTypeOf<RotationMode> {
    static constexpr OptionType value = OptionType::RotationMode;
};
template <>
struct OptionTypeOf<bool> {
    static constexpr OptionType value = OptionType::Bool;
};
template <>
struct OptionTypeOf<std::string> {
    static constexpr OptionType value = OptionType::String;
};
template <>
struct OptionTypeOf<std::vector<glm::vec2>> {
    static constexpr OptionType value = OptionType::Vector2List;
};

// An option of a value type T, read and written through closures over the edited object.
template <class T>
class OptionOf : public Option {
public:
    OptionOf(std::string label, std::optional<std::string> description, QuilbyGetter<T> get,
             QuilbySetter<T> set)
        : Option(OptionTypeOf<T>::value, std::move(label), std::move(description)),
          getter(std::move(get)),
          setter(std::move(set)) {}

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

// An option that reads and writes one field of an object that outlives it.
template <class T>
std::unique_ptr<OptionOf<T>> FieldOption(std::string_view tagId, T& field) {
    return Option::Create<T>(
        tagId, [&field] { return field; }, [&field](T value) { field = std::move(value); });
}

// The x and y of a 3-vector field; writing stores (x, y, 0).
inline std::unique_ptr<OptionOf<glm::vec2>> PlanarOption(std::string_view tagId, glm::vec3& field) {
    return Option::Create<glm::vec2>(
        tagId, [&field] { return glm::vec2(field); },
        [&field](glm::vec2 value) { field = glm::vec3(value, 0); });
}

}  // namespace quilby
