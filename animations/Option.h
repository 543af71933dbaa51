#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilby {

template <class T>
class OptionOf;

// What an option edits, which decides the control a panel shows for it.
enum class OptionType {
    Int,
    Float,
    Vector2,
    Vector3,
    Color,
    Ease,
    PathType,
    RotationMode,
    Bool,
    String,
    Vector2List
};

template <class T>
using QuilbyGetter = std::function<T()>;
template <class T>
using QuilbySetter = std::function<void(T newValue)>;

// One editable property of a document, a layer or an effect: its label and description, already
// translated, and the kind of value it holds. OptionOf<T> adds the getter and setter bound to the field.
class Option {
public:
    virtual ~Option() = default;

    // Labels are translation ids; a missing description stays missing. Defined in OptionOf.h.
    template <class T>
    static std::unique_ptr<OptionOf<T>> Create(std::string_view tagId, std::optional<std::string_view> infoId,
                                               QuilbyGetter<T> getter, QuilbySetter<T> setter);
    template <class T>
    static std::unique_ptr<OptionOf<T>> Create(std::string_view tagId, QuilbyGetter<T> getter,
                                               QuilbySetter<T> setter);

    OptionType type;
    std::string tag;
    std::optional<std::string> info;

protected:
    Option(OptionType valueType, std::string label, std::optional<std::string> description)
        : type(valueType), tag(std::move(label)), info(std::move(description)) {}
};

using OptionList = std::vector<std::unique_ptr<Option>>;

}  // namespace quilby
