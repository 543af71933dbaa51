#pragma once

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Node.h"

namespace engine {

class Texture;
class AudioClip;

// A component's properties in a layout file, read with defaults. A property of the wrong type logs an
// error naming the file, the node and the property, and gives the default; the rest still loads.
class PropertyReader {
public:
    // The member of a component's properties that names its type ("$type": "Image"); a plain "type" is
    // left to the components' own settings.
    static constexpr const char* kTypeKey = "$type";

    PropertyReader(const nlohmann::json& properties, std::string file, const Node& node,
                   const Node& layoutRoot);

    bool Has(std::string_view key) const;
    float Float(std::string_view key, float fallback) const;
    int Int(std::string_view key, int fallback) const;
    bool Bool(std::string_view key, bool fallback) const;
    std::string String(std::string_view key, std::string_view fallback = {}) const;
    // [x, y] arrays.
    glm::vec2 Vec2(std::string_view key, glm::vec2 fallback) const;
    // [x, y, z] arrays; [x, y] keeps the fallback's z.
    glm::vec3 Vec3(std::string_view key, glm::vec3 fallback) const;
    // [left, bottom, right, top] or [x, y, z, w] arrays.
    glm::vec4 Vec4(std::string_view key, glm::vec4 fallback) const;
    // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
    glm::vec4 Color(std::string_view key, glm::vec4 fallback) const;
    // One of the names given, as its index; an unknown name is an error and gives the fallback.
    int Choice(std::string_view key, std::initializer_list<std::string_view> names, int fallback) const;
    // Asset paths under assets/ ("textures/frame.png"), loaded once and shared.
    std::shared_ptr<Texture> TextureAsset(std::string_view key) const;
    std::shared_ptr<AudioClip> AudioAsset(std::string_view key) const;
    // The path of a font asset, resolved to a file ("fonts/OpenSans-Regular.ttf").
    std::string FontAsset(std::string_view key) const;
    // A node of the same layout by path from the layout's root ("Scroll View/Viewport/Content"); an
    // empty path is the root itself.
    Node* NodeRef(std::string_view key) const;
    // A component of the node NodeRef finds; a node without one is an error.
    template <class T>
    T* ComponentRef(std::string_view key) const {
        Node* node = NodeRef(key);
        if (!node) return nullptr;
        T* component = node->GetComponent<T>();
        if (!component) MissingComponent(key, *node);
        return component;
    }

    // Logs a problem with this component's properties, naming the file and the node.
    void Error(std::string_view message) const;
    void Warning(std::string_view message) const;
    // The properties given that nothing has asked for (misspelt or unused ones); the type is not one.
    std::vector<std::string> UnreadKeys() const;

    // A node's path for messages: the names from the layout's root (included) down to the node.
    static std::string NodePath(const Node& node, const Node& layoutRoot);

private:
    const nlohmann::json* Find(std::string_view key) const;
    void WrongType(std::string_view key, std::string_view expected) const;
    void MissingComponent(std::string_view key, const Node& found) const;
    std::string ComponentType() const;
    // "Layout <file>, node <path>, <type>: ", the start of every message.
    std::string Context() const;

    const nlohmann::json& properties_;
    std::string file_;
    const Node& node_;
    const Node& layoutRoot_;
    mutable std::set<std::string, std::less<>> read_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
