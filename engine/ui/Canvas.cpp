#include "engine/ui/Canvas.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

void Canvas::ReadProperties(const PropertyReader& reader) {
    SetMode(static_cast<Mode>(reader.Choice("mode", {"screenOverlay", "world"}, static_cast<int>(mode_))));
    SetSortingOrder(reader.Int("sortingOrder", sortingOrder_));
}

}  // namespace engine
