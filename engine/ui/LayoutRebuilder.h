#pragma once

#include <vector>

namespace engine {

class Node;
class RectTransform;
class Scene;

// Lays out the trees of layout groups and content size fitters: per axis, x before y (heights of wrapped
// text depend on widths), sizes are worked out from the children up and then applied from the root down.
// A layout tree is a node with a controller and, below it, every child placed by a group. Trees nested in
// others go after them.
class LayoutRebuilder {
public:
    // The frame's pass over every tree with a running controller; nothing to do costs nothing.
    static void RebuildAll(Scene& scene);
    // Lays out the trees inside one rectangle at once, treating it as a root.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);

private:
    static Node* RootOf(Node* node, const Node* stop);
    static void Rebuild(const std::vector<Node*>& roots);
    static void CalculateInputs(Node& node, int axis);
    static void Apply(Node& node, int axis);
    static void CollectControlled(Node& node, std::vector<Node*>& found);
};

}  // namespace engine
