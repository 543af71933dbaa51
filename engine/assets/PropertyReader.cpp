/*
 * Reads one component's JSON settings, giving a fallback or an empty result where a value is
 * missing or unusable. The getters look values up through Find, which records the key as asked
 * for; a missing key is silent, while a wrong type goes to WrongType and is logged once per key.
 * When the component has finished, UnreadKeys compares the record with the JSON to list settings
 * nobody asked for. The two records are mutable so that const getters can update them, and they
 * tie a reader to one component.
 */
#include "engine/assets/PropertyReader.h"

#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Enough of a wrong value to recognise it in the log.
std::string Shown(const nlohmann::json& value) {
    constexpr size_t kMaxShown = 60;
    std::string text = value.dump();
    if (text.size() > kMaxShown) text = text.substr(0, kMaxShown) + "...";
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#rrggbb" or "#rrggbbaa".
bool ParseHexColor(std::string_view text, glm::vec4& out) {
    // Seven characters are # and three pairs of digits, nine add the alpha pair; this also keeps
    // the pair indexes below in range.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // All ones, so alpha stays 1 when only six digits are given.
    glm::vec4 color(1);
    for (size_t channel = 0; channel * 2 + 1 < text.size(); ++channel) {
        int high = HexDigit(text[channel * 2 + 1]);
        int low = HexDigit(text[channel * 2 + 2]);
        if (high < 0 || low < 0) return false;
        // In "#ff8000" the pair 80 gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502, so the
        // colour is (1, 0.502, 0, 1).
        color[static_cast<int>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = color;
    return true;
}

// An array of exactly N numbers.
template <int N>
bool ReadNumbers(const nlohmann::json& value, glm::vec<N, float>& out) {
    // The exact length lets callers try one value as several sizes, as Vec3 and Color do. out
    // changes only on success.
    if (!value.is_array() || value.size() != static_cast<size_t>(N)) return false;
    glm::vec<N, float> numbers(0);
    for (int i = 0; i < N; ++i) {
        const auto& item = value[static_cast<size_t>(i)];
        if (!item.is_number()) return false;
        numbers[i] = item.get<float>();
    }
    out = numbers;
    return true;
}

}  // namespace

// Keeps references to the JSON and both nodes, so all three must outlive the reader.
PropertyReader::PropertyReader(const nlohmann::json& properties, std::string file, const Node& node,
                               const Node& layoutRoot)
    : properties_(properties), file_(std::move(file)), node_(node), layoutRoot_(layoutRoot) {}

const nlohmann::json* PropertyReader::Find(std::string_view key) const {
    // Recorded before the lookup, so a key the component asks for is not reported as unknown,
    // whatever its value.
    read_.emplace(key);
    if (!properties_.is_object()) return nullptr;
    auto found = properties_.find(std::string(key));
    // A JSON null is returned as a value, not as missing: the asset and node getters accept it as
    // nothing, the number getters call it a wrong type.
    return found == properties_.end() ? nullptr : &*found;
}

// Asking counts as reading: a key tested only here does not show up in UnreadKeys.
bool PropertyReader::Has(std::string_view key) const {
    return Find(key) != nullptr;
}

float PropertyReader::Float(std::string_view key, float fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_number()) {
        WrongType(key, "a number");
        return fallback;
    }
    return value->get<float>();
}

int PropertyReader::Int(std::string_view key, int fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    // Checked in 64 bits before narrowing: with a 32-bit int, 3000000000 is above 2147483647,
    // matches no branch and ends in the error instead of wrapping round.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() <= std::numeric_limits<int>::max())
        return value->get<int>();
    // is_number_integer is also true for unsigned values, so those are excluded, which leaves
    // signed ones such as -5.
    if (value->is_number_integer() && !value->is_number_unsigned()) {
        auto number = value->get<std::int64_t>();
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    }
    if (value->is_number_float()) {
        double number = value->get<double>();
        if (number == static_cast<double>(static_cast<std::int64_t>(number)) &&
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
    }
    WrongType(key, "a whole number");
    return fallback;
}

bool PropertyReader::Bool(std::string_view key, bool fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        WrongType(key, "true or false");
        return fallback;
    }
    return value->get<bool>();
}

std::string PropertyReader::String(std::string_view key, std::string_view fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return std::string(fallback);
    if (!value->is_string()) {
        WrongType(key, "a string");
        return std::string(fallback);
    }
    return value->get<std::string>();
}

glm::vec2 PropertyReader::Vec2(std::string_view key, glm::vec2 fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    glm::vec2 result;
    if (ReadNumbers(*value, result)) return result;
    WrongType(key, "[x, y]");
    return fallback;
}

glm::vec3 PropertyReader::Vec3(std::string_view key, glm::vec3 fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    glm::vec3 result;
    if (ReadNumbers(*value, result)) return result;
    // [10, 20] with a fallback of (0, 0, 5) gives (10, 20, 5).
    if (glm::vec2 flat; ReadNumbers(*value, flat)) return glm::vec3(flat, fallback.z);
    WrongType(key, "[x, y, z] or [x, y]");
    return fallback;
}

glm::vec4 PropertyReader::Vec4(std::string_view key, glm::vec4 fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    glm::vec4 result;
    if (ReadNumbers(*value, result)) return result;
    WrongType(key, "[x, y, z, w]");
    return fallback;
}

glm::vec4 PropertyReader::Color(std::string_view key, glm::vec4 fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    glm::vec4 color(1);
    bool read = false;
    if (value->is_string()) {
        read = ParseHexColor(value->get_ref<const std::string&>(), color);
    } else if (glm::vec3 rgb; ReadNumbers(*value, rgb)) {
        color = glm::vec4(rgb, 1);
        read = true;
    } else {
        read = ReadNumbers(*value, color);
    }
    // Catches colours written in 0..255.
    if (read && glm::all(glm::greaterThanEqual(color, glm::vec4(0))) &&
        glm::all(glm::lessThanEqual(color, glm::vec4(1))))
        return color;
    // [255, 128, 0] is read as numbers but ends here, since 255 is above 1. A well-formed hex
    // colour passes the range test, as its highest possible channel is 255 / 255 = 1.
    WrongType(key, "a colour: \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)] in 0..1");
    return fallback;
}

// The result depends on the order of names: with {"left", "center", "right"}, "center" gives 1.
// Matching is exact, including case.
int PropertyReader::Choice(std::string_view key, std::initializer_list<std::string_view> names,
                           int fallback) const {
    const nlohmann::json* value = Find(key);
    if (!value) return fallback;
    if (value->is_string()) {
        const auto& name = value->get_ref<const std::string&>();
        int index = 0;
        for (std::string_view candidate : names) {
            if (candidate == name) return index;
            ++index;
        }
    }
    std::string allowed;
    for (std::string_view candidate : names)
        allowed += (allowed.empty() ? "" : ", ") + std::string(candidate);
    WrongType(key, "one of " + allowed);
    return fallback;
}

std::shared_ptr<Texture> PropertyReader::TextureAsset(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    // No key and an explicit null both mean no texture, without a message; a path that gives no
    // texture also returns null, but logged.
    if (!value || value->is_null()) return nullptr;
    if (!value->is_string()) {
        WrongType(key, "an asset path");
        return nullptr;
    }
    auto texture = Assets::Texture(value->get_ref<const std::string&>());
    if (!texture) Error("\"" + std::string(key) + "\": no picture at " + Shown(*value));
    return texture;
}

std::shared_ptr<AudioClip> PropertyReader::AudioAsset(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || value->is_null()) return nullptr;
    if (!value->is_string()) {
        WrongType(key, "an asset path");
        return nullptr;
    }
    auto clip = Assets::Audio(value->get_ref<const std::string&>());
    if (!clip) Error("\"" + std::string(key) + "\": no sound at " + Shown(*value));
    return clip;
}

std::string PropertyReader::FontAsset(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || value->is_null()) return {};
    if (!value->is_string()) {
        WrongType(key, "an asset path");
        return {};
    }
    const auto& path = value->get_ref<const std::string&>();
    // Nothing is loaded here, so a missing file has to be looked for explicitly. An empty string
    // stands for every failure.
    if (!Assets::Exists(path)) {
        Error("\"" + std::string(key) + "\": no font at " + Shown(*value));
        return {};
    }
    return Assets::Resolve(path);
}

Node* PropertyReader::NodeRef(std::string_view key) const {
    const nlohmann::json* value = Find(key);
    if (!value || value->is_null()) return nullptr;
    if (!value->is_string()) {
        WrongType(key, "a node path from the layout's root");
        return nullptr;
    }
    // Searches from the layout's root, not from the component's own node, so the whole tree must
    // be built before this runs.
    Node* found = layoutRoot_.Find(value->get_ref<const std::string&>());
    if (!found) Error("\"" + std::string(key) + "\": no node at " + Shown(*value));
    return found;
}

void PropertyReader::MissingComponent(std::string_view key, const Node& found) const {
    Error("\"" + std::string(key) + "\": the node " + NodePath(found, layoutRoot_) +
          " has no component of the type asked for");
}

std::string PropertyReader::ComponentType() const {
    if (properties_.is_object()) {
        auto type = properties_.find(kTypeKey);
        if (type != properties_.end() && type->is_string()) return type->get<std::string>();
    }
    return "component";
}

void PropertyReader::Error(std::string_view message) const {
    Log::Error(Context() + std::string(message));
}

void PropertyReader::Warning(std::string_view message) const {
    Log::Warning(Context() + std::string(message));
}

std::string PropertyReader::Context() const {
    return "Layout " + file_ + ", node " + NodePath(node_, layoutRoot_) + ", " + ComponentType() + ": ";
}

// The once-per-key limit holds for wrong types only; a missing picture or node goes straight to
// Error and is logged at each read.
void PropertyReader::WrongType(std::string_view key, std::string_view expected) const {
    // A setting read twice (once per fallback) is still one mistake.
    if (!reported_.emplace(key).second) return;
    auto value = properties_.find(std::string(key));
    // With "width": "wide" read by Float, the message ends: "width" should be a number, not
    // "wide".
    Error("\"" + std::string(key) + "\" should be " + std::string(expected) +
          (value != properties_.end() ? ", not " + Shown(*value) : std::string()));
}

// Meaningful only after the component has read its settings; before that it lists every key but
// the type.
std::vector<std::string> PropertyReader::UnreadKeys() const {
    std::vector<std::string> unread;
    if (!properties_.is_object()) return unread;
    for (const auto& [key, value] : properties_.items()) {
        if (key != kTypeKey && !read_.contains(key)) unread.push_back(key);
    }
    return unread;
}

std::string PropertyReader::NodePath(const Node& node, const Node& layoutRoot) {
    std::string path = node.Name();
    // Names are put in front while climbing: "Title", "Panel/Title", "Menu/Panel/Title". The climb
    // ends at the layout's root even if that has a parent, and the Parent() test ends it when the
    // root is not above the node.
    for (const Node* at = &node; at != &layoutRoot && at->Parent(); at = at->Parent())
        path.insert(0, at->Parent()->Name() + "/");
    return path;
}

}  // namespace engine
