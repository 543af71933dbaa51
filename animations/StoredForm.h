#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "animations/DateTime.h"
#include "channels/StoredJson.h"

namespace quilby {

// A stored text that does not have the form of what is read from it. Readers throw it; the public
// reading functions catch it, log it and fail.
class StoredFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored JSON of a text. A decimal past the float range is read as the nearest finite float, with a
// logged warning; anything that is no JSON throws.
StoredJson ParseStoredJson(std::string_view text);
// Turns every NaN or infinity in value into the nearest finite float, with a logged warning naming what.
void MakeNumbersFinite(StoredJson& value, std::string_view what);

// Member names of an enumeration, indexed by the members' integer values.
using EnumNames = std::span<const std::string_view>;

StoredJson Vector2Value(glm::vec2 vector);
StoredJson Vector3Value(glm::vec3 vector);
StoredJson ColourValue(glm::vec4 colour);
StoredJson EnumValue(int value, EnumNames names);
StoredJson StringValue(const std::optional<std::string>& text);

// An "x", "y" object into vector, keeping the components it lacks; what names it in error texts.
void ReadVector2Value(const StoredJson& value, const std::string& what, glm::vec2& vector);

// Reads the members of one stored object into fields. A missing member leaves its field as it is (the
// constructor's default); a member of the wrong kind throws StoredFormError naming it.
class MemberReader {
public:
    // what names the object in error texts ("images[2]").
    MemberReader(const StoredJson& object, std::string what);

    const StoredJson* Find(std::string_view member) const;
    const std::string& What() const { return what_; }

    void Read(std::string_view member, bool& field) const;
    void Read(std::string_view member, int& field) const;
    void Read(std::string_view member, std::int64_t& field) const;
    void Read(std::string_view member, float& field) const;
    void Read(std::string_view member, std::string& field) const;
    void Read(std::string_view member, std::optional<std::string>& field) const;
    void Read(std::string_view member, glm::vec2& field) const;
    void Read(std::string_view member, glm::vec3& field) const;
    void Read(std::string_view member, glm::vec4& field) const;
    void Read(std::string_view member, DateTime& field) const;

    // A member by name (any letter case) or integer value.
    template <class Enum>
    void ReadEnum(std::string_view member, Enum& field, EnumNames names) const {
        if (const StoredJson* value = Find(member))
            field = static_cast<Enum>(EnumIndex(member, *value, names));
    }

    // The elements of an array member; none when it is missing or null.
    std::span<const StoredJson> Array(std::string_view member) const;

    [[noreturn]] void Fail(std::string_view member, std::string_view problem) const;

private:
    int EnumIndex(std::string_view member, const StoredJson& value, EnumNames names) const;

    const StoredJson& object_;
    std::string what_;
};

}  // namespace quilby
