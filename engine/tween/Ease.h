#pragma once

#include <optional>
#include <string_view>

namespace engine {

// Easing curves, with the integer values documents store.
enum class Ease {
    Unset = 0,
    Linear = 1,
    InSine = 2,
    OutSine = 3,
    InOutSine = 4,
    InQuad = 5,
    OutQuad = 6,
    InOutQuad = 7,
    InCubic = 8,
    OutCubic = 9,
    InOutCubic = 10,
    InQuart = 11,
    OutQuart = 12,
    InOutQuart = 13,
    InQuint = 14,
    OutQuint = 15,
    InOutQuint = 16,
    InExpo = 17,
    OutExpo = 18,
    InOutExpo = 19,
    InCirc = 20,
    OutCirc = 21,
    InOutCirc = 22,
    InElastic = 23,
    OutElastic = 24,
    InOutElastic = 25,
    InBack = 26,
    OutBack = 27,
    InOutBack = 28,
    InBounce = 29,
    OutBounce = 30,
    InOutBounce = 31,
    Flash = 32,
    InFlash = 33,
    OutFlash = 34,
    InOutFlash = 35,
    INTERNAL_Zero = 36,
    INTERNAL_Custom = 37,
};

inline constexpr int kEaseCount = 38;
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Back eases overshoot by this much; elastic eases take it as their amplitude.
inline constexpr float kDefaultOvershoot = 1.70158f;

std::string_view EaseName(Ease ease);
// A member by its name in any letter case, or by its integer written in decimal.
std::optional<Ease> ParseEase(std::string_view text);
std::optional<Ease> EaseFromInt(int value);
// ParseEase, falling back to the default ease with a warning when the text names no ease.
Ease EaseOrDefault(std::string_view text);

// The eased fraction (0 at the start, 1 at the end for most curves) after elapsed of duration seconds.
// overshootOrAmplitude is the overshoot of Back, the amplitude of Elastic and the number of flashes of the
// Flash eases; period is the period of Elastic (0 picks one from the duration) and the power of Flash.
// Unset and INTERNAL_Custom ease as the default does; INTERNAL_Zero stays at 0 and jumps to 1 at the end.
float EvaluateEase(Ease ease, float elapsed, float duration, float overshootOrAmplitude = kDefaultOvershoot,
                   float period = 0);

}  // namespace engine
