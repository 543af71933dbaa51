/*
 * Builds a node tree from JSON in two passes. Build makes the root, then Fill walks down the
 * description, creating components and children and queueing each component with its JSON in
 * pending_. Only when the tree is complete does ReadAllProperties give each queued component a
 * PropertyReader, so a path may name a node described later. A template reference goes through
 * Layouts::Template, which may call Build again; each call has its own loader, so root_ and
 * pending_ never mix.
 */
#include "engine/assets/LayoutLoader.h"

#include <algorithm>
#include <exception>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {
namespace {

// The keys Fill accepts. "template" is listed although Fill never reads it, because MakeNode has
// already used it to choose the starting node.
constexpr std::string_view kNodeKeys[] = {"name", "active", "template", "components", "children"};

// "Card" names a template of the same file, "layouts/common.json#Card" one of another file.
struct TemplateReference {
    std::string file;
    std::string name;
};

TemplateReference ParseReference(const std::string& reference, const std::string& file) {
    size_t hash = reference.find('#');
    if (hash == std::string::npos) return {file, reference};
    return {reference.substr(0, hash), reference.substr(hash + 1)};
}

// The name a description gives its node before the node exists: its own, its template's, or the default.
std::string GivenName(const nlohmann::json& description, const std::string& defaultName,
                      const std::string& file) {
    // A "name" that is not a string falls through to the template's name or the default here; Fill
    // logs it later.
    if (auto name = description.find("name"); name != description.end() && name->is_string())
        return name->get<std::string>();
    if (auto reference = description.find("template");
        reference != description.end() && reference->is_string())
        return ParseReference(reference->get<std::string>(), file).name;
    return defaultName;
}

}  // namespace

LayoutLoader::LayoutLoader(std::string file) : file_(std::move(file)) {}

std::unique_ptr<Node> LayoutLoader::Build(const nlohmann::json& description, const std::string& file,
                                          const std::string& defaultName) {
    if (!description.is_object()) {
        Log::Error("Layout " + file + ": the node " + defaultName + " should be an object");
        return nullptr;
    }
    LayoutLoader loader(file);
    std::unique_ptr<Node> root = loader.MakeNode(description, defaultName, {});
    // Fill needs root_ already set: NodeError and AddChildren dereference it to work out paths.
    loader.root_ = root.get();
    loader.Fill(*root, description);
    loader.ReadAllProperties(*root);
    return root;
}

std::unique_ptr<Node> LayoutLoader::MakeNode(const nlohmann::json& description,
                                             const std::string& defaultName, const std::string& parentPath) {
    std::string name = GivenName(description, defaultName, file_);
    if (auto reference = description.find("template"); reference != description.end()) {
        // The node is not in the tree yet, so its path is put together by hand: "Title" under
        // "Menu" becomes "Menu/Title", and the root is just its name.
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        if (auto instance = InstanceOf(*reference, path)) return instance;
    }
    // Also reached when the template could not be had: a plain node takes its place, so the
    // description's other keys still apply.
    return std::make_unique<Node>(name);
}

std::unique_ptr<Node> LayoutLoader::InstanceOf(const nlohmann::json& reference, const std::string& path) {
    if (!reference.is_string()) {
        PathError(path, "\"template\" should be a template name (\"Card\" or \"layouts/file.json#Card\")");
        return nullptr;
    }
    auto [file, name] = ParseReference(reference.get<std::string>(), file_);
    const Node* original = Layouts::Template(file, name);
    if (!original) {
        PathError(path, "no template \"" + reference.get<std::string>() + "\"");
        return nullptr;
    }
    // The cache owns the original, so the layout gets a copy that Fill can change without touching
    // the kept template.
    return InstantiateDetached(*original);
}

void LayoutLoader::Fill(Node& node, const nlohmann::json& description) {
    for (const auto& [key, value] : description.items()) {
        if (std::find(std::begin(kNodeKeys), std::end(kNodeKeys), key) == std::end(kNodeKeys))
            NodeError(node, "unknown key \"" + key + "\"");
    }
    // Needed even after MakeNode, since a template copy is not given this description's name
    // there.
    if (auto name = description.find("name"); name != description.end()) {
        if (name->is_string())
            node.SetName(name->get<std::string>());
        else
            NodeError(node, "\"name\" should be a string");
    }
    if (auto active = description.find("active"); active != description.end()) {
        if (active->is_boolean())
            node.SetActive(active->get<bool>());
        else
            NodeError(node, "\"active\" should be true or false");
    }
    if (auto components = description.find("components"); components != description.end())
        AddComponents(node, *components);
    if (auto children = description.find("children"); children != description.end())
        AddChildren(node, *children);
}

void LayoutLoader::AddComponents(Node& node, const nlohmann::json& list) {
    if (!list.is_array()) {
        NodeError(node, "\"components\" should be an array");
        return;
    }
    // A component of a type the node already has from its template takes the new properties instead.
    std::set<const Component*> described;
    for (const auto& properties : list) {
        auto type = properties.is_object() ? properties.find(PropertyReader::kTypeKey) : properties.end();
        if (!properties.is_object() || type == properties.end() || !type->is_string()) {
            NodeError(node, std::string("a component should be an object with a \"") +
                                PropertyReader::kTypeKey + "\" string");
            continue;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        Component* component = nullptr;
        for (const auto& existing : node.Components()) {
            // Each existing component is matched once. If the template brought one "Image" and the
            // list has two, the first entry updates it and the second finds it in described and
            // creates another.
            if (existing->TypeName() == typeName && !described.contains(existing.get())) {
                component = existing.get();
                break;
            }
        }
        if (!component) {
            std::unique_ptr<Component> created = ComponentRegistry::Create(typeName);
            if (!created) {
                NodeError(node, "unknown component type \"" + typeName + "\"");
                continue;
            }
            component = node.AddComponentObject(std::move(created));
        }
        described.insert(component);
        // The pointer leads into the caller's JSON document, which must stay alive and unchanged
        // until ReadAllProperties has run.
        pending_.push_back({component, &properties});
    }
}

void LayoutLoader::AddChildren(Node& node, const nlohmann::json& list) {
    if (!list.is_array()) {
        NodeError(node, "\"children\" should be an array");
        return;
    }
    // The children a template copy came with: a description of the same name changes one of them.
    std::vector<Node*> inherited;
    // Listed before the loop adds anything, so two descriptions with the same new name make two
    // nodes instead of the second changing the first.
    for (const auto& child : node.Children()) inherited.push_back(child.get());
    std::string path = PropertyReader::NodePath(node, *root_);
    for (const auto& description : list) {
        if (!description.is_object()) {
            NodeError(node, "a child should be an object");
            continue;
        }
        Node* child = TakeInherited(inherited, description);
        // Adopted before Fill, because NodePath follows parents up to the root to name the child
        // in errors.
        if (!child) child = node.Adopt(MakeNode(description, "Node", path));
        Fill(*child, description);
    }
}

Node* LayoutLoader::TakeInherited(std::vector<Node*>& inherited, const nlohmann::json& description) {
    auto name = description.find("name");
    // A description with its own "template" asks for a new node, even when an inherited child has
    // the same name.
    if (name == description.end() || !name->is_string() || description.contains("template")) return nullptr;
    auto found = std::find_if(inherited.begin(), inherited.end(), [&](const Node* child) {
        return child->Name() == name->get_ref<const std::string&>();
    });
    if (found == inherited.end()) return nullptr;
    Node* child = *found;
    // Removing it lets repeated names pair up in order: with two inherited "Slot" children, three
    // "Slot" descriptions change the first, change the second and add a third.
    inherited.erase(found);
    return child;
}

void LayoutLoader::ReadAllProperties(const Node& root) {
    for (const PendingRead& pending : pending_) ReadProperties(pending, root);
}

void LayoutLoader::ReadProperties(const PendingRead& pending, const Node& root) {
    Component& component = *pending.component;
    PropertyReader reader(*pending.properties, file_, *component.GetNode(), root);
    // "enabled" is handled here for every Behaviour. The current state is the fallback, so a
    // component from a template keeps its own setting when the description gives none.
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component))
        behaviour->SetEnabled(reader.Bool("enabled", behaviour->Enabled()));
    try {
        component.ReadProperties(reader);
    } catch (const std::exception& e) {
        reader.Error(std::string("could not take its properties: ") + e.what());
    }
    // Must follow ReadProperties, since a key counts as known once it is asked for. After an
    // exception, keys the component had not reached are listed too.
    for (const std::string& key : reader.UnreadKeys()) reader.Warning("unknown property \"" + key + "\"");
}

void LayoutLoader::NodeError(const Node& node, std::string_view message) const {
    PathError(PropertyReader::NodePath(node, *root_), message);
}

void LayoutLoader::PathError(const std::string& path, std::string_view message) const {
    Log::Error("Layout " + file_ + ", node " + path + ": " + std::string(message));
}

}  // namespace engine
