#pragma once

namespace engine {

class Node;
class RectTransform;

// The sizes a rectangle asks of the layout group that places it, along an axis (0 for width, 1 for
// height): the largest of what its layout group, text, image or raw image ask, with the values its layout
// element sets overriding them. The preferred size is never below the minimum.
class LayoutUtility {
public:
    static float MinSize(const RectTransform& rect, int axis);
    static float PreferredSize(const RectTransform& rect, int axis);
    static float FlexibleSize(const RectTransform& rect, int axis);
    // A node with an enabled layout element that ignores layout.
    static bool IgnoresLayout(const Node& node);
};

}  // namespace engine
