/*
 * Builds a bordered rectangle from up to nine quads: corners keep their border size while the
 * edges and centre stretch. Four cut positions per axis, paired with four texture coordinates,
 * delimit the cells.
 */
#include "engine/ui/NineSlice.h"

#include <algorithm>

namespace engine {

void AddNineSlice(Mesh& mesh, glm::vec2 min, glm::vec2 max, glm::vec4 border, glm::vec4 uvBorder,
                  glm::vec4 color, float uvInset) {
    glm::vec2 size = max - min;
    // Shrink the borders together when the rectangle is smaller than they are.
    float scaleX =
        border.x + border.z > size.x && border.x + border.z > 0 ? size.x / (border.x + border.z) : 1;
    float scaleY =
        border.y + border.w > size.y && border.y + border.w > 0 ? size.y / (border.y + border.w) : 1;
    // Borders of 30 and 30 on a width of 40 scale by 40/60 to 20 each. The texture borders stay
    // unscaled, so the whole corner image is squeezed, not cropped.
    border *= glm::vec4(scaleX, scaleY, scaleX, scaleY);

    const float xs[4] = {min.x, min.x + border.x, max.x - border.z, max.x};
    const float ys[4] = {min.y, min.y + border.y, max.y - border.w, max.y};
    // Texture rows run top down while mesh units run bottom up.
    const float low = uvInset, high = 1 - uvInset;
    const float us[4] = {low, low + uvBorder.x, high - uvBorder.z, high};
    const float vs[4] = {high, high - uvBorder.y, low + uvBorder.w, low};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Skips cells without area, such as the middle column when shrunken borders meet.
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row]) continue;
            mesh.AddQuad({xs[column], ys[row]}, {xs[column + 1], ys[row + 1]}, {us[column], vs[row + 1]},
                         {us[column + 1], vs[row]}, color);
        }
    }
}

}  // namespace engine
