#pragma once

#include <optional>
#include <string_view>

#include <glm/glm.hpp>

namespace quilby {

// How a field is stored and shown: its member name in the stored form, and the label and description
// ids of its option. Without a member name the field is not stored; without a label it is not shown.
struct FieldName {
    std::string_view member;
    std::string_view label;
    std::optional<std::string_view> description = std::nullopt;
};

// One field of an effect and the value it names.
template <class T>
struct Field {
    FieldName name;
    T& value;
};

// A 3-vector field shown as its x and y; writing through the option stores (x, y, 0).
struct PlanarField {
    FieldName name;
    glm::vec3& value;
};

}  // namespace quilby
