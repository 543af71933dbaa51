/*
 * Converts between stored JSON text and typed values. For reading, the parser's events drive a
 * builder that makes the StoredJson tree, and MemberReader then copies members of its objects into
 * fields, checking each one's kind. For writing, the small Value functions build the pieces, and
 * MakeNumbersFinite replaces floats that JSON cannot express. Data of the wrong form is thrown as
 * StoredFormError, while a decimal too large for a float is only logged and replaced.
 */
#include "animations/StoredForm.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "animations/FiniteFloat.h"
#include "engine/core/Log.h"

namespace quilby {
namespace {

// Read with room for any decimal a text may hold, so that none is refused for leaving the float range.
using WideJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t,
                                      std::uint64_t, long double>;

// Builds the stored JSON from the reading events, each decimal rounded from its own digits.
// NOLINTNEXTLINE(bugprone-exception-escape): a null value is made without throwing; the throw is unreachable
class StoredJsonBuilder {
public:
    // Moves the tree out, so call it once, after the parsing has ended.
    StoredJson TakeResult() { return std::move(root_); }

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(std::int64_t value) { return Add(value); }
    bool number_unsigned(std::uint64_t value) { return Add(value); }
    // The parser's own long double is ignored. Rounding it to float would be a second rounding,
    // which can end on the neighbour of the float nearest to the written digits.
    bool number_float(long double, const std::string& digits) { return Add(NearestFloat(digits)); }
    bool string(std::string& value) { return Add(std::move(value)); }
    bool binary(WideJson::binary_t&) { throw StoredFormError("binary values are no JSON text"); }
    bool start_object(std::size_t) { return Open(StoredJson::object()); }
    bool key(std::string& name) {
        // The name comes before its value and waits here until Place uses it. Keys of a nested
        // object may overwrite it, because the nested object has been placed under its own name by
        // then.
        key_ = std::move(name);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(StoredJson::array()); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& error) {
        // Throwing, rather than returning false, means that a half-built tree never reaches the
        // caller.
        throw StoredFormError(error.what());
    }

private:
    static float NearestFloat(const std::string& digits) {
        const float value = std::strtof(digits.c_str(), nullptr);
        // strtof gives infinity on overflow, so "1e39" goes on to the warning, as the largest
        // float is about 3.4e38. A number too small for a float comes back as zero or nearly zero
        // and passes without one.
        if (std::isfinite(value)) return value;
        engine::Log::Warning("The number " + digits + " is past the float range; read as the nearest float");
        return FiniteFloat(value);
    }

    // Only the innermost open container changes, so the pointers to the ones around it stay valid.
    StoredJson* Place(StoredJson value) {
        // With no container open, the value is the whole document.
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        StoredJson& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        // A name that occurs twice finds its earlier member, so the later value wins.
        StoredJson& member = container[key_];
        member = std::move(value);
        return &member;
    }
    bool Add(StoredJson value) {
        Place(std::move(value));
        return true;
    }
    bool Open(StoredJson container) {
        // The container enters the tree empty and is filled through the pointer kept here. For
        // {"a":[1]} the object becomes the root, the array goes in under "a", 1 is appended to the
        // array, and the two closing events empty the stack.
        open_.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }

    StoredJson root_;
    std::vector<StoredJson*> open_;
    std::string key_;
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Folds only the letters A to Z, whatever the locale; other bytes must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<int> EnumIndexByName(std::string_view text, EnumNames names) {
    // Names are tried first, then the text as a decimal integer. The number must fill the text, so
    // "2" gives 2 and "2x" gives nothing. Whether the number belongs to a member is left to
    // EnumIndex.
    for (size_t i = 0; i < names.size(); ++i) {
        if (EqualIgnoringCase(text, names[i])) return static_cast<int>(i);
    }
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc{} && end == text.data() + text.size()) return number;
    return std::nullopt;
}

std::optional<int> EnumIndexByNumber(const StoredJson& value) {
    // Unsigned numbers are compared as unsigned. Read as signed, 18446744073709551615 would turn
    // into -1 and pass the range test below.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(number);
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace

StoredJson ParseStoredJson(std::string_view text) {
    StoredJsonBuilder builder;
    // The returned flag needs no check: the builder throws on a parse error and answers true to
    // the other events it accepts.
    WideJson::sax_parse(text, &builder);
    return builder.TakeResult();
}

// Walks arrays and objects to any depth and changes floats in place; integers, texts, booleans and
// nulls stay as they are. The JSON library writes NaN and infinity as null, which the float reader
// would refuse, so this has to run before the tree is written.
void MakeNumbersFinite(StoredJson& value, std::string_view what) {
    if (value.is_structured()) {
        for (auto& item : value) MakeNumbersFinite(item, what);
        return;
    }
    if (!value.is_number_float()) return;
    const float number = value.get<float>();
    if (std::isfinite(number)) return;
    engine::Log::Warning("Wrote a finite number for a non-finite one in " + std::string(what));
    value = FiniteFloat(number);
}

StoredJson Vector2Value(glm::vec2 vector) {
    StoredJson value = StoredJson::object();
    value["x"] = vector.x;
    value["y"] = vector.y;
    return value;
}

StoredJson Vector3Value(glm::vec3 vector) {
    StoredJson value = StoredJson::object();
    value["x"] = vector.x;
    value["y"] = vector.y;
    value["z"] = vector.z;
    return value;
}

StoredJson ColourValue(glm::vec4 colour) {
    StoredJson value = StoredJson::object();
    value["r"] = colour.r;
    value["g"] = colour.g;
    value["b"] = colour.b;
    value["a"] = colour.a;
    return value;
}

// A value without a name is kept as its integer. With three names, 1 is written as the second name
// and 7 as the number 7, which EnumIndex refuses when given the same names.
StoredJson EnumValue(int value, EnumNames names) {
    if (value >= 0 && static_cast<size_t>(value) < names.size())
        return std::string(names[static_cast<size_t>(value)]);
    return value;
}

// Null keeps a text that is absent apart from one that is empty; the optional overload of Read
// turns it back into an empty optional.
StoredJson StringValue(const std::optional<std::string>& text) {
    return text ? StoredJson(*text) : StoredJson(nullptr);
}

void ReadVector2Value(const StoredJson& value, const std::string& what, glm::vec2& vector) {
    const MemberReader reader(value, what);
    reader.Read("x", vector.x);
    reader.Read("y", vector.y);
}

MemberReader::MemberReader(const StoredJson& object, std::string what)
    : object_(object), what_(std::move(what)) {
    // Checked once here, so Find can rely on having an object. The reader holds only a reference
    // to it, so the object must outlive the reader.
    if (!object_.is_object()) throw StoredFormError(what_ + " is not an object");
}

const StoredJson* MemberReader::Find(std::string_view member) const {
    const auto found = object_.find(member);
    // The pointer leads into the stored object itself and is valid only while that object lives
    // unchanged.
    return found == object_.end() ? nullptr : &*found;
}

void MemberReader::Fail(std::string_view member, std::string_view problem) const {
    throw StoredFormError(what_ + "." + std::string(member) + " " + std::string(problem));
}

void MemberReader::Read(std::string_view member, bool& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    if (!value->is_boolean()) Fail(member, "is not a boolean");
    field = value->get<bool>();
}

void MemberReader::Read(std::string_view member, int& field) const {
    // Starting from the field's own value lets a missing member pass the range test and leave the
    // field unchanged.
    std::int64_t wide = field;
    Read(member, wide);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max()) {
        Fail(member, "is out of range");
    }
    field = static_cast<int>(wide);
}

void MemberReader::Read(std::string_view member, std::int64_t& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    if (!value->is_number_integer()) Fail(member, "is not an integer");
    // The library counts unsigned numbers as integers too, so one above the signed 64-bit maximum
    // gets this far and would come out negative below.
    if (value->is_number_unsigned() &&
        value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        Fail(member, "is out of range");
    }
    field = value->get<std::int64_t>();
}

void MemberReader::Read(std::string_view member, float& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    // Integers are accepted as well, so a stored 1 reads as 1.0.
    if (!value->is_number()) Fail(member, "is not a number");
    field = value->get<float>();
}

void MemberReader::Read(std::string_view member, std::string& field) const {
    // Passing through the optional overload makes null an empty text, while a missing member keeps
    // the field's value.
    std::optional<std::string> text = field;
    Read(member, text);
    field = text.value_or("");
}

void MemberReader::Read(std::string_view member, std::optional<std::string>& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    if (value->is_null()) {
        field.reset();
        return;
    }
    if (!value->is_string()) Fail(member, "is not a string");
    field = value->get<std::string>();
}

void MemberReader::Read(std::string_view member, glm::vec2& field) const {
    const StoredJson* value = Find(member);
    if (value) ReadVector2Value(*value, what_ + "." + std::string(member), field);
}

void MemberReader::Read(std::string_view member, glm::vec3& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    // The nested reader extends the path, so an error names the exact component, as in
    // "images[2].size.x is not a number". Components that are missing keep their values.
    const MemberReader vector(*value, what_ + "." + std::string(member));
    vector.Read("x", field.x);
    vector.Read("y", field.y);
    vector.Read("z", field.z);
}

void MemberReader::Read(std::string_view member, glm::vec4& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    const MemberReader colour(*value, what_ + "." + std::string(member));
    colour.Read("r", field.r);
    colour.Read("g", field.g);
    colour.Read("b", field.b);
    colour.Read("a", field.a);
}

void MemberReader::Read(std::string_view member, DateTime& field) const {
    const StoredJson* value = Find(member);
    if (!value) return;
    if (!value->is_string()) Fail(member, "is not a date-time text");
    const auto time = ParseDateTime(value->get_ref<const std::string&>());
    if (!time) Fail(member, "is not an ISO 8601 date-time");
    field = *time;
}

std::span<const StoredJson> MemberReader::Array(std::string_view member) const {
    const StoredJson* value = Find(member);
    // Null counts as no elements, like a missing member. Otherwise the span views the array inside
    // the stored object and owns nothing.
    if (!value || value->is_null()) return {};
    if (!value->is_array()) Fail(member, "is not an array");
    return value->get_ref<const StoredJson::array_t&>();
}

int MemberReader::EnumIndex(std::string_view member, const StoredJson& value, EnumNames names) const {
    std::optional<int> index;
    if (value.is_string()) {
        index = EnumIndexByName(value.get_ref<const std::string&>(), names);
    } else if (value.is_number_integer()) {
        index = EnumIndexByNumber(value);
    } else {
        Fail(member, "is neither a member name nor an integer");
    }
    // One test covers both written forms: an unknown name, a negative number and a number past the
    // last name all fail here. With three names, 2 is accepted and 3 is refused, so ReadEnum casts
    // only indices that have a name.
    if (!index || *index < 0 || static_cast<size_t>(*index) >= names.size()) Fail(member, "names no member");
    return *index;
}

}  // namespace quilby
