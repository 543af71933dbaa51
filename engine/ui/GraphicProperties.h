#pragma once

namespace engine {

class Graphic;
class PropertyReader;

// The settings every graphic shares: "color" and "raycastTarget".
void ReadGraphicProperties(Graphic& graphic, const PropertyReader& reader);

}  // namespace engine
