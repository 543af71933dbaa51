/*
 * Reads the mask's switch from properties, with its current state as fallback.
 */
#include "engine/ui/RectMask.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

void RectMask::ReadProperties(const PropertyReader& reader) {
    SetEnabled(reader.Bool("enabled", enabled_));
}

}  // namespace engine
