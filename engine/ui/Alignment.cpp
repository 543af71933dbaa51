/*
 * Converts alignments to fractions and reads them by name, relying on the enum running row by row
 * from the upper left.
 */
#include "engine/ui/Alignment.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

glm::vec2 AlignmentFraction(Alignment alignment) {
    int index = static_cast<int>(alignment);
    // MiddleRight is 5: column 2 and row 1, giving (1, 0.5).
    int column = index % 3;
    int row = index / 3;
    return {static_cast<float>(column) * 0.5f, 1.0f - static_cast<float>(row) * 0.5f};
}

Alignment ReadAlignment(const PropertyReader& reader, std::string_view key, Alignment fallback) {
    // The names must keep the enum's order, as the index is cast straight back.
    int index = reader.Choice(key,
                              {"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                               "middleRight", "lowerLeft", "lowerCenter", "lowerRight"},
                              static_cast<int>(fallback));
    return static_cast<Alignment>(index);
}

}  // namespace engine
