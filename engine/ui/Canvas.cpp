/*
 * Reads a canvas's mode and sorting order from properties, and sizes the overlay canvases below a
 * root to the design space. FitOverlays keeps its list of topmost canvases in function-local
 * statics shared by all calls, and walks the tree again only when the root or the tree version
 * differs from the last walk.
 */
#include "engine/ui/Canvas.h"

#include <cstdint>
#include <vector>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::ReadProperties(const PropertyReader& reader) {
    // The names stand in the order of Mode's enumerators, because the choice is handled as a
    // number and cast to Mode.
    SetMode(static_cast<Mode>(reader.Choice("mode", {"screenOverlay", "world"}, static_cast<int>(mode_))));
    SetSortingOrder(reader.Int("sortingOrder", sortingOrder_));
}

namespace {

struct TopCanvas {
    Canvas* canvas;
    RectTransform* rect;
};

void CollectTopCanvases(const Node& node, std::vector<TopCanvas>& found) {
    for (const auto& child : node.Children()) {
        if (auto* canvas = child->GetComponent<Canvas>()) {
            if (auto* rect = child->GetComponent<RectTransform>()) found.push_back({canvas, rect});
            // A canvas ends the descent even when it has no RectTransform, so a canvas nested in
            // another is not collected and FitOverlays never resizes it.
            continue;
        }
        CollectTopCanvases(*child, found);
    }
}

}  // namespace

void Canvas::FitOverlays(Node& root) {
    // The canvases are found again only when a tree changed; their modes are read every frame.
    static std::vector<TopCanvas> canvases;
    static const Node* foundUnder = nullptr;
    static std::uint64_t foundAt = 0;
    // Only the last root is remembered, so calls that alternate between two roots walk the tree
    // each time.
    if (foundUnder != &root || foundAt != Node::TreeVersion()) {
        canvases.clear();
        CollectTopCanvases(root, canvases);
        foundUnder = &root;
        foundAt = Node::TreeVersion();
    }
    for (const TopCanvas& top : canvases) {
        if (top.canvas->GetMode() == Mode::ScreenOverlay)
            top.rect->Place({0.5f, 0.5f}, {Screen::kDesignWidth, Screen::DesignHeight()});
    }
}

}  // namespace engine
