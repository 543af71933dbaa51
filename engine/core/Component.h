#pragma once

#include <memory>
#include <string>

#include "engine/core/Ref.h"

namespace engine {

class Node;
class CloneMap;
class PropertyReader;

// A piece of data or behaviour attached to a node. Copying a component (as Instantiate does) copies its
// settings, never its attachment: the copy belongs to no node until it is added to one.
class Component {
public:
    Component() = default;
    Component(const Component&) : Component() {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    Node* GetNode() const { return node_; }
    const Lifetime& GetLifetime() const { return lifetime_; }
    bool IsDestroyed() const { return destroyPending_; }

    // The type's name as layouts and tree dumps show it.
    virtual std::string TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Called on a clone once its whole tree is copied, so references into the copied tree can follow it.
    virtual void RemapReferences(const CloneMap&) {}
    // Takes the properties a layout file gives this component, once the layout's whole tree exists.
    virtual void ReadProperties(const PropertyReader&) {}

protected:
    // Called when the component is attached to its node, before any lifecycle call.
    virtual void OnAttached() {}

private:
    friend class Node;
    friend class Scene;
    friend void Destroy(Component* component);
    Node* node_ = nullptr;
    Lifetime lifetime_;
    bool destroyPending_ = false;
};

// Gives a component type its Clone and TypeName.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    std::string TypeName() const override { return Derived::kTypeName; }
};

}  // namespace engine
