#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {

class Scene;

// A scene object: a name, an active flag, ordered children (later children draw on top) and components.
// A parent owns its children. A node outside any scene (a template) runs no lifecycle.
class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // A new node owned by parent (or detached when parent is null, then owned by the caller).
    static Node* Create(std::string name, Node* parent);
    static std::unique_ptr<Node> CreateDetached(std::string name);

    // Counts the changes of any tree's shape: nodes added, removed, moved, activated or destroyed, and
    // components added, enabled, disabled or destroyed. What is worked out from the shape (the canvases,
    // the camera, the drawn nodes) is kept while it stays the same.
    static std::uint64_t TreeVersion();
    static void TreeChanged();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const Lifetime& GetLifetime() const { return lifetime_; }
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return destroyPending_; }

    Node* Parent() const { return parent_; }
    // Moves this node under another parent at index (the end when -1). A detached node's owner hands it
    // over with Adopt instead.
    void SetParent(Node* parent, int index = -1);
    Node* Adopt(std::unique_ptr<Node> child, int index = -1);
    std::unique_ptr<Node> Release();

    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* Child(int index) const { return children_[static_cast<size_t>(index)].get(); }
    const std::vector<std::unique_ptr<Node>>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsDescendantOf(const Node* ancestor) const;

    // "Content/Viewport/Item" walks direct children by name; an empty path is this node.
    Node* Find(std::string_view path) const;
    // The component of that type on the node at the path; null when either is missing.
    template <class T>
    T* Find(std::string_view path) const {
        Node* node = Find(path);
        return node ? node->GetComponent<T>() : nullptr;
    }
    // The first node of this name anywhere below, depth first.
    Node* FindDeep(std::string_view name) const;
    // The path of names from the scene's root, as Find reads it.
    std::string Path() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponentObject(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponentObject(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& component : components_) {
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed())
                return typed;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        for (const auto& component : components_) {
            if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed())
                found.push_back(typed);
        }
        return found;
    }
    // This node first, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* own = GetComponent<T>()) return own;
        for (const auto& child : children_) {
            if (auto* found = child->GetComponentInChildren<T>(includeInactive)) return found;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectInChildren<T>(found, includeInactive);
        return found;
    }
    // This node first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* node = this; node; node = node->parent_) {
            if (auto* found = node->GetComponent<T>()) return found;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

private:
    friend class Scene;
    friend void Destroy(Node* node);
    friend void Destroy(Component* component);
    template <class T>
    void CollectInChildren(std::vector<T*>& found, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto* component : GetComponents<T>()) found.push_back(component);
        for (const auto& child : children_) child->CollectInChildren<T>(found, includeInactive);
    }
    void AttachToScene(Scene* scene);
    void RemoveDestroyed();

    std::string name_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

// Deep copy of a node tree with its components, attached under parent (detached when null).
Node* Instantiate(const Node& original, Node* parent);
std::unique_ptr<Node> InstantiateDetached(const Node& original);

// Deferred to the end of the frame inside a scene; at once outside one.
void Destroy(Node* node);
void Destroy(Component* component);

}  // namespace engine
