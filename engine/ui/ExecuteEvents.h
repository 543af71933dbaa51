#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

// Finds and calls event handlers on nodes. A handler counts when its node is active in the hierarchy and,
// for a behaviour, when it is enabled and running. Handlers are gathered before any is called, and each
// is checked again just before its call, so a handler may disable or destroy its neighbours.
class ExecuteEvents {
public:
    template <class Handler>
    static bool HasHandler(const Node* node) {
        if (!node || !node->ActiveInHierarchy()) return false;
        for (const auto& component : node->Components()) {
            if (Eligible<Handler>(component.get())) return true;
        }
        return false;
    }

    // The node itself or its nearest ancestor with a handler, or null.
    template <class Handler>
    static Node* GetEventHandler(Node* node) {
        for (; node; node = node->Parent()) {
            if (HasHandler<Handler>(node)) return node;
        }
        return nullptr;
    }

    // Calls call(handler) on every handler of the node; whether there was any.
    template <class Handler, class Call>
    static bool Execute(Node* node, Call&& call) {
        if (!node || !node->ActiveInHierarchy()) return false;
        std::vector<Ref<Component>> found;
        for (const auto& component : node->Components()) {
            if (Eligible<Handler>(component.get())) found.emplace_back(component.get());
        }
        for (const auto& ref : found) {
            Component* component = ref.Get();
            if (Eligible<Handler>(component) && node->ActiveInHierarchy())
                call(*dynamic_cast<Handler*>(component));
        }
        return !found.empty();
    }

    // Executes on the nearest node up from node that has a handler; that node, or null.
    template <class Handler, class Call>
    static Node* ExecuteHierarchy(Node* node, Call&& call) {
        Node* target = GetEventHandler<Handler>(node);
        if (target) Execute<Handler>(target, call);
        return target;
    }

private:
    template <class Handler>
    static bool Eligible(Component* component) {
        if (!component || component->IsDestroyed() || !dynamic_cast<Handler*>(component)) return false;
        auto* behaviour = dynamic_cast<Behaviour*>(component);
        return !behaviour || behaviour->IsActiveAndEnabled();
    }
};

}  // namespace engine
