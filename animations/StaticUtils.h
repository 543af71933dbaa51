#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class Node;
class RectTransform;
}  // namespace engine

namespace quilby {

// Small helpers the launcher, the tiles, the panels and the preferences share.
class StaticUtils {
public:
    // Pictures of a toggle's two states.
    static constexpr const char* kCheckmarkTexture = "textures/editor/checkmark.png";
    static constexpr const char* kCrossTexture = "textures/editor/cross.png";
    static constexpr glm::vec4 kTrueColor{0.73333335f, 1, 0.6f, 1};
    static constexpr glm::vec4 kFalseColor{1, 0.56078434f, 0.4862745f, 1};

    // pos (in the rectangle's world units) lies in the upright box of the rectangle's own size centred on
    // its world position, edges included. Turns, scales and the pivot are left out, so a button that
    // grows while hovered does not widen where it counts.
    static bool IsBeingHovered(const engine::RectTransform* button, glm::vec2 pos);
    // Paints a toggle's "ImageHolder": its "Color" image green with the check mark for true, red with the
    // cross for false.
    static void ChangeBooleanImage(const engine::Node* toggle, bool newBoolean);
    // The integer preference equals 1; booleans are stored as 0 and 1.
    static bool GetSettingBoolean(std::string_view setting, int defaultValue);
    // The text with every character that file names may not hold, and every character that means
    // something in a URL (& + $ , / ; : = ? @), turned into "z", so it can name a file or a clip anywhere.
    static std::string SanitizeString(std::string_view text);
};

}  // namespace quilby
