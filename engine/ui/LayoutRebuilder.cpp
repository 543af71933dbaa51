/*
 * Runs layout over trees of nodes. Both entry points collect nodes that have a controller, climb
 * from each to the root of its layout tree and hand the roots to Rebuild, which drops duplicates
 * and works from shallow to deep. For one axis, CalculateInputs finishes a group's children before
 * the group itself, then Apply settles a node before going down to its children.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <deque>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Layout runs every frame: the components are looked at in place, without a list of them.
template <class T>
T* FirstEnabled(const Node& node) {
    // Component order decides: of several enabled matches on a node, the first one is used.
    for (const auto& component : node.Components()) {
        auto* typed = dynamic_cast<T*>(component.get());
        if (typed && !typed->IsDestroyed() && typed->Enabled()) return typed;
    }
    return nullptr;
}

LayoutGroup* GroupOf(const Node& node) {
    return FirstEnabled<LayoutGroup>(node);
}

bool HasController(const Node& node) {
    return FirstEnabled<LayoutController>(node) != nullptr;
}

int Depth(const Node* node) {
    int depth = 0;
    for (; node; node = node->Parent()) ++depth;
    return depth;
}

}  // namespace

// Climbs while the parent has an enabled group, so a fitter inside a row inside a column yields
// the column's node. Reaching stop ends the climb even if a group above would go on driving that
// node.
Node* LayoutRebuilder::RootOf(Node* node, const Node* stop) {
    // A parent's group drives the node unless the node keeps out of layout.
    while (node != stop && node->Parent() && GroupOf(*node->Parent()) && !LayoutUtility::IgnoresLayout(*node))
        node = node->Parent();
    return node;
}

void LayoutRebuilder::RebuildAll(Scene& scene) {
    const auto& running = LayoutController::Running();
    if (running.empty()) return;
    static std::vector<Node*> roots;
    roots.clear();
    for (auto* controller : running) {
        Node* node = controller->GetNode();
        // Several controllers of one tree push the same root here; Rebuild removes the repeats. It
        // also copies the list before any layout runs, so the static buffer is free to be refilled
        // by then.
        if (node->GetScene() == &scene && !node->IsDestroyed()) roots.push_back(RootOf(node, nullptr));
    }
    Rebuild(roots);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    Node* top = rect ? rect->GetNode() : nullptr;
    if (!top) {
        Log::Error("A layout rebuild was asked for without a rectangle");
        return;
    }
    std::vector<Node*> controlled;
    CollectControlled(*top, controlled);
    std::vector<Node*> roots;
    for (Node* node : controlled) roots.push_back(RootOf(node, top));
    Rebuild(roots);
}

void LayoutRebuilder::CollectControlled(Node& node, std::vector<Node*>& found) {
    // Returning here leaves out the whole subtree, not just this node.
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    if (HasController(node)) found.push_back(&node);
    for (const auto& child : node.Children()) CollectControlled(*child, found);
}

void LayoutRebuilder::Rebuild(const std::vector<Node*>& roots) {
    // Kept from frame to frame; a rebuild inside a rebuild (a layout asked for by a layout) has its own.
    static std::size_t nesting = 0;
    // Growing a deque at its end keeps references to its elements valid, so an outer rebuild can
    // go on iterating its own list while a nested one adds another.
    static std::deque<std::vector<std::pair<int, Node*>>> orders;
    if (orders.size() <= nesting) orders.resize(nesting + 1);
    auto& ordered = orders[nesting];
    ordered.clear();
    ++nesting;
    for (Node* root : roots) ordered.emplace_back(Depth(root), root);
    // Pairs sort by depth and then by pointer. Equal roots become neighbours, which std::unique
    // needs, and an outer tree is laid out before one nested in it.
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    for (auto& [depth, root] : ordered) {
        if (!RectTransform::Of(root)) continue;
        for (int axis = 0; axis < 2; ++axis) {
            CalculateInputs(*root, axis);
            Apply(*root, axis);
        }
    }
    --nesting;
}

void LayoutRebuilder::CalculateInputs(Node& node, int axis) {
    LayoutGroup* group = GroupOf(node);
    // A node with just a fitter stops here, yet Apply still lets that fitter size it.
    if (!group) return;
    // The recursion must come before the group's own calculation, which reads the totals the child
    // groups store.
    for (auto* child : group->LayoutChildren()) CalculateInputs(*child->GetNode(), axis);
    group->CalculateLayoutInput(axis);
}

void LayoutRebuilder::Apply(Node& node, int axis) {
    // A node sizes itself before its group places the children in that size.
    for (const auto& component : node.Components()) {
        auto* fitter = dynamic_cast<ContentSizeFitter*>(component.get());
        if (fitter && !fitter->IsDestroyed() && fitter->Enabled()) fitter->SetLayout(axis);
    }
    LayoutGroup* group = GroupOf(node);
    if (!group) return;
    group->SetLayout(axis);
    // The list is fetched again because SetLayout may have refilled or reordered it.
    for (auto* child : group->LayoutChildren()) Apply(*child->GetNode(), axis);
}

}  // namespace engine
