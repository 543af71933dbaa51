/*
 * Reads the colour and raycast flag into a graphic, passing each current value as the reader's
 * default.
 */
#include "engine/ui/GraphicProperties.h"

#include "engine/assets/PropertyReader.h"
#include "engine/ui/Graphic.h"

namespace engine {

void ReadGraphicProperties(Graphic& graphic, const PropertyReader& reader) {
    graphic.SetColor(reader.Color("color", graphic.Color()));
    graphic.SetRaycastTarget(reader.Bool("raycastTarget", graphic.RaycastTarget()));
}

}  // namespace engine
