/*
 * Converts colours between hue, saturation and value and red, green and blue.
 */
#include "launcher/HsvColor.h"

#include <algorithm>
#include <cmath>

namespace quilby::HsvColor {

glm::vec4 FromHsv(float hue, float saturation, float value, float alpha) {
    // A hue of 1 wraps round to 0, which is red again. For hue 0.5, saturation 0.23 and value 1, h
    // is 3 and both c and x are 0.23, so the result is (0, 0.23, 0.23) + 0.77 = (0.77, 1, 1).
    float h = std::fmod(hue, 1.0f) * 6;
    float c = value * saturation;
    float x = c * (1 - std::abs(std::fmod(h, 2.0f) - 1));
    glm::vec3 rgb = h < 1   ? glm::vec3(c, x, 0)
                    : h < 2 ? glm::vec3(x, c, 0)
                    : h < 3 ? glm::vec3(0, c, x)
                    : h < 4 ? glm::vec3(0, x, c)
                    : h < 5 ? glm::vec3(x, 0, c)
                            : glm::vec3(c, 0, x);
    return {rgb + glm::vec3(value - c), alpha};
}

glm::vec3 ToHsv(glm::vec4 color) {
    float high = std::max({color.r, color.g, color.b});
    float low = std::min({color.r, color.g, color.b});
    float span = high - low;
    // A grey has no span and keeps hue 0.
    float hue = 0;
    if (span > 0) {
        // Adding 6 keeps the hues just below red positive: red 1, green 0 and blue 0.5 give -0.5 +
        // 6 = 5.5, a hue of 0.917.
        if (high == color.r)
            hue = std::fmod((color.g - color.b) / span + 6, 6.0f);
        else if (high == color.g)
            hue = (color.b - color.r) / span + 2;
        else
            hue = (color.r - color.g) / span + 4;
    }
    // Black has no highest part to divide by, so its saturation is set to 0.
    return {hue / 6, high > 0 ? span / high : 0, high};
}

}  // namespace quilby::HsvColor
