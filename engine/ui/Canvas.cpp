#include "engine/ui/Canvas.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::ReadProperties(const PropertyReader& reader) {
    SetMode(static_cast<Mode>(reader.Choice("mode", {"screenOverlay", "world"}, static_cast<int>(mode_))));
    SetSortingOrder(reader.Int("sortingOrder", sortingOrder_));
}

void Canvas::FitOverlays(Node& root) {
    for (const auto& child : root.Children()) {
        auto* canvas = child->GetComponent<Canvas>();
        if (!canvas) {
            FitOverlays(*child);
            continue;
        }
        auto* rect = child->GetComponent<RectTransform>();
        if (canvas->GetMode() != Mode::ScreenOverlay || !rect) continue;
        rect->Place({0.5f, 0.5f}, {Screen::kDesignWidth, Screen::DesignHeight()});
    }
}

}  // namespace engine
