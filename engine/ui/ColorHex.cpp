/*
 * Converts colours between floating-point channels and hex text. Format rounds each channel to a
 * byte and leaves the alpha out when it rounds to 255; Parse reads two digits per channel and
 * returns nothing for malformed text.
 */
#include "engine/ui/ColorHex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

int Byte(float channel) {
    // Clamping first keeps the result in 0 to 255, so it fits two hex digits; 0.5 gives 127.5,
    // which rounds to 128, or "80".
    return static_cast<int>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255));
}

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string ColorHex::Format(glm::vec4 colour) {
    std::array<char, 16> text{};
    // The rounded byte is compared, not the float, so an alpha of 0.999 (254.7, rounded to 255)
    // also counts as opaque.
    if (Byte(colour.a) == 255)
        std::snprintf(text.data(), text.size(), "#%02X%02X%02X", Byte(colour.r), Byte(colour.g),
                      Byte(colour.b));
    else
        std::snprintf(text.data(), text.size(), "#%02X%02X%02X%02X", Byte(colour.r), Byte(colour.g),
                      Byte(colour.b), Byte(colour.a));
    return text.data();
}

std::optional<glm::vec4> ColorHex::Parse(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 1, so six digits, which fill only three channels, give an opaque colour.
    glm::vec4 colour{0, 0, 0, 1};
    for (std::size_t channel = 0; channel < text.size() / 2; ++channel) {
        const int high = Digit(text[channel * 2]), low = Digit(text[channel * 2 + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        colour[static_cast<glm::length_t>(channel)] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return colour;
}

}  // namespace engine
