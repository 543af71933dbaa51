/*
 * Converts effects to JSON entries and back by visiting their fields, so both directions work from
 * one field list. Writing looks up the effect's class, puts in the type text and lets one visitor
 * add the fields. Reading resolves the type text to a class, creates an instance and lets another
 * visitor fill it. Fields without a member name are skipped both ways.
 */
#include "animations/EffectJson.h"

#include <string>
#include <type_traits>
#include <vector>

#include "animations/AnimationLister.h"
#include "animations/EnumMemberNames.h"

namespace quilby {
namespace {

constexpr std::string_view kTypeMember = "$type";
constexpr std::string_view kModuleName = "Quilby";

// Takes the types that have no overload below: an enum is stored through its number and its names,
// and a bool or float passes through. For vectors and point lists the plain overloads win, since
// C++ prefers a non-template on an equal match.
template <class T>
StoredJson StoredValue(T value) {
    if constexpr (std::is_enum_v<T>)
        return EnumValue(static_cast<int>(value), NamesOf(value));
    else
        return value;
}
StoredJson StoredValue(glm::vec2 value) {
    return Vector2Value(value);
}
StoredJson StoredValue(glm::vec3 value) {
    return Vector3Value(value);
}
StoredJson StoredValue(glm::vec4 value) {
    return ColourValue(value);
}
StoredJson StoredValue(const std::vector<glm::vec2>& points) {
    StoredJson values = StoredJson::array();
    for (const glm::vec2 point : points) values.push_back(Vector2Value(point));
    return values;
}

bool IsStored(const FieldName& name) {
    return !name.member.empty();
}

// Adds each stored field to an entry, in the order visited.
class MemberWriter final : public FieldVisitorOf<MemberWriter> {
public:
    explicit MemberWriter(StoredJson& entry) : entry_(entry) {}

    // A PlanarField comes here too; its value is a vec3, so z is stored with x and y although the
    // option shows only two of them.
    template <class Described>
    void VisitField(const Described& field) {
        if (IsStored(field.name)) entry_[field.name.member] = StoredValue(field.value);
    }

private:
    StoredJson& entry_;
};

// Reads each stored field from an entry; a missing member leaves the field as it is.
class MemberFieldReader final : public FieldVisitorOf<MemberFieldReader> {
public:
    explicit MemberFieldReader(const MemberReader& reader) : reader_(reader) {}

    template <class Described>
    void VisitField(const Described& field) {
        if (IsStored(field.name)) Read(field.name.member, field.value);
    }

private:
    template <class T>
    void Read(std::string_view member, T& value) const {
        if constexpr (std::is_enum_v<T>)
            reader_.ReadEnum(member, value, NamesOf(value));
        else
            reader_.Read(member, value);
    }

    // Chosen over the template for point lists. A missing member returns before the clear, so the
    // points already there stay; a member that is present replaces them all.
    void Read(std::string_view member, std::vector<glm::vec2>& points) const {
        if (!reader_.Find(member)) return;
        points.clear();
        const auto values = reader_.Array(member);
        for (size_t i = 0; i < values.size(); ++i) {
            // An error in the third point is reported under a name ending in "[2]". The point is
            // appended as (0, 0) and then filled in place.
            ReadVector2Value(values[i],
                             reader_.What() + "." + std::string(member) + "[" + std::to_string(i) + "]",
                             points.emplace_back(0, 0));
        }
    }

    const MemberReader& reader_;
};

// "MovementAnimation, Quilby" gives "MovementAnimation"; the module name is not checked, so packages
// written by other clients of the service read too.
std::string_view ClassNameOf(std::string_view typeText) {
    // Without a comma, find gives npos and substr keeps the whole text.
    std::string_view name = typeText.substr(0, typeText.find(','));
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace

StoredJson WriteEffect(const Animation& animation) {
    const AnimationLister* effect = AnimationLister::GetInfo(animation);
    if (!effect) {
        throw StoredFormError("effect class " + std::string(animation.TypeName()) + " cannot be stored");
    }
    StoredJson entry = StoredJson::object();
    entry[kTypeMember] = std::string(effect->classType) + ", " + std::string(kModuleName);
    MemberWriter writer(entry);
    // The fields are visited to be read; the writer changes none of them.
    const_cast<Animation&>(animation).VisitFields(writer);
    return entry;
}

std::unique_ptr<Animation> ReadEffect(const StoredJson& entry, const std::string& what) {
    const MemberReader reader(entry, what);
    std::optional<std::string> typeText;
    reader.Read(kTypeMember, typeText);
    // The code below relies on Fail not returning: it dereferences the optional here and the class
    // pointer after the next check.
    if (!typeText) reader.Fail(kTypeMember, "is missing");
    // The class name is a view into typeText, which must therefore outlive the lookup.
    const AnimationLister* effect = AnimationLister::FindClass(ClassNameOf(*typeText));
    if (!effect) reader.Fail(kTypeMember, "names no effect class: " + *typeText);
    std::unique_ptr<Animation> animation = effect->create();
    MemberFieldReader fields(reader);
    animation->VisitFields(fields);
    return animation;
}

}  // namespace quilby
