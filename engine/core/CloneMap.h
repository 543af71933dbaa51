#pragma once

#include <type_traits>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

// Originals to their copies during Instantiate, so a copied component can point into the copied tree.
class CloneMap {
public:
    void Add(const Node* original, Node* copy) { nodes_[original] = copy; }
    void Add(const Component* original, Component* copy) { components_[original] = copy; }

    // The copy of what the reference points at when it lies inside the copied tree, else the reference.
    template <class T>
    Ref<T> Remap(const Ref<T>& ref) const {
        return Ref<T>(Remap(ref.Get()));
    }
    template <class T>
    T* Remap(T* object) const {
        if (!object) return nullptr;
        if constexpr (std::is_base_of_v<Node, T>) {
            auto it = nodes_.find(object);
            return it == nodes_.end() ? object : static_cast<T*>(it->second);
        } else {
            auto it = components_.find(static_cast<const Component*>(object));
            return it == components_.end() ? object : dynamic_cast<T*>(it->second);
        }
    }

private:
    std::unordered_map<const Node*, Node*> nodes_;
    std::unordered_map<const Component*, Component*> components_;
};

}  // namespace engine
