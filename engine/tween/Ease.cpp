/*
 * Turns elapsed time into eased progress and translates eases to and from names and integers.
 * EvaluateEase is the entry for the curves: it divides elapsed by duration, computes the simple
 * shapes in its switch and passes the longer ones to the helpers above it. ParseEase tries text as
 * a number first and as a name second, and EaseOrDefault adds the fallback. Nothing here keeps
 * state between calls. Back, Elastic and Flash eases read the same extra arguments in different
 * ways.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Indexed by the enum's integer value, so the order must match Ease entry for entry; EaseName and
// ParseEase both rely on it. A list shorter than kEaseCount still compiles and leaves empty names
// at the end.
constexpr std::array<std::string_view, kEaseCount> kEaseNames = {
    "Unset",         "Linear",          "InSine",  "OutSine",  "InOutSine",  "InQuad",
    "OutQuad",       "InOutQuad",       "InCubic", "OutCubic", "InOutCubic", "InQuart",
    "OutQuart",      "InOutQuart",      "InQuint", "OutQuint", "InOutQuint", "InExpo",
    "OutExpo",       "InOutExpo",       "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
    "OutElastic",    "InOutElastic",    "InBack",  "OutBack",  "InOutBack",  "InBounce",
    "OutBounce",     "InOutBounce",     "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
    "INTERNAL_Zero", "INTERNAL_Custom",
};

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;
constexpr float kHalfPi = kPi / 2;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: 7x fails on the leftover x, and empty or overflowing text
    // fails through error.
    if (error != std::errc{} || ptr != end) return std::nullopt;
    return value;
}

// Two parabolas that meet at 0.5. A fraction of 0.25 gives t = 0.5 and returns 0.125; 0.75 gives t
// = 0.5 after the shift and returns 0.875.
float InOutQuadOf(float fraction) {
    float t = fraction * 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float OutBounceOf(float fraction) {
    // Four parabolas joined where each reaches 1. kScale is kSpan squared, so the first hits 1
    // exactly at 1 / kSpan; the next three are centred on 1.5, 2.25 and 2.625 over kSpan and
    // bottom out at 0.75, 0.9375 and 0.984375.
    constexpr float kScale = 7.5625f;
    constexpr float kSpan = 2.75f;
    float t = fraction;
    if (t < 1 / kSpan) return kScale * t * t;
    if (t < 2 / kSpan) {
        t -= 1.5f / kSpan;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / kSpan) {
        t -= 2.25f / kSpan;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / kSpan;
    return kScale * t * t + 0.984375f;
}

float InBounceOf(float fraction) {
    // The out curve turned round in both time and value, so it starts at 1 - OutBounceOf(1) = 0.
    return 1 - OutBounceOf(1 - fraction);
}

float InOutBounceOf(float fraction) {
    if (fraction < 0.5f) return InBounceOf(fraction * 2) * 0.5f;
    return OutBounceOf(fraction * 2 - 1) * 0.5f + 0.5f;
}

// The elastic curves work in seconds: the period is a time, by default a share of the duration.
struct ElasticShape {
    float amplitude;
    float period;
    float phase;
};

// The phase makes the sine equal -1 / amplitude at the anchored end, so that the curve meets 0 or
// 1 there. An amplitude below 1 has no arcsine of its inverse, so it is raised to 1, where asin(1)
// gives a quarter of the period.
ElasticShape ElasticShapeFor(float amplitude, float period, float defaultPeriod) {
    if (period == 0) period = defaultPeriod;
    if (amplitude < 1) return {1, period, period / 4};
    return {amplitude, period, period / kTwoPi * std::asin(1 / amplitude)};
}

float InElasticOf(float elapsed, float duration, float amplitude, float period) {
    // At the start the power is still 2^-10, about 0.001, so 0 is returned outright to begin
    // exactly there.
    if (elapsed == 0) return 0;
    float t = elapsed / duration;
    if (t == 1) return 1;
    ElasticShape shape = ElasticShapeFor(amplitude, period, duration * 0.3f);
    t -= 1;
    return -(shape.amplitude * std::pow(2.f, 10 * t) *
             std::sin((t * duration - shape.phase) * kTwoPi / shape.period));
}

float OutElasticOf(float elapsed, float duration, float amplitude, float period) {
    if (elapsed == 0) return 0;
    float t = elapsed / duration;
    if (t == 1) return 1;
    ElasticShape shape = ElasticShapeFor(amplitude, period, duration * 0.3f);
    return shape.amplitude * std::pow(2.f, -10 * t) *
               std::sin((t * duration - shape.phase) * kTwoPi / shape.period) +
           1;
}

float InOutElasticOf(float elapsed, float duration, float amplitude, float period) {
    if (elapsed == 0) return 0;
    // Here t runs from 0 to 2. After the shift below, negative values are the growing half and the
    // rest the decaying half; they meet at 0.5.
    float t = elapsed / (duration * 0.5f);
    if (t == 2) return 1;
    ElasticShape shape = ElasticShapeFor(amplitude, period, duration * (0.3f * 1.5f));
    t -= 1;
    float wave = shape.amplitude * std::sin((t * duration - shape.phase) * kTwoPi / shape.period);
    if (t < 0) return -0.5f * std::pow(2.f, 10 * t) * wave;
    return 0.5f * std::pow(2.f, -10 * t) * wave + 1;
}

float InOutBackOf(float fraction, float overshoot) {
    // Both halves share the enlarged overshoot s, which cancels in the middle: at t = 1 the first
    // half gives 0.5 * ((s + 1) - s) = 0.5.
    float s = overshoot * 1.525f;
    float t = fraction * 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// The flash eases run the curve forth and back once per flash. period weighs how much the flashes fade:
// 0 keeps every flash full, positive values fade them towards the end, negative values grow them.
enum class FlashCurve { Linear, In, Out, InOut };

float FlashCurveOf(FlashCurve curve, float t) {
    switch (curve) {
        case FlashCurve::Linear:
            return t;
        case FlashCurve::In:
            return t * t;
        case FlashCurve::Out:
            return -t * (t - 2);
        case FlashCurve::InOut:
            return InOutQuadOf(t);
    }
    return t;
}

// Weighs a step's value by how far the flashes have faded (power > 0) or grown (power < 0) by then.
float WeightedFlash(float flashes, float power, int stepIndex, bool rising, float value) {
    const bool evenCount = static_cast<int>(flashes) % 2 == 0;
    // Pairs neighbouring steps under one index so that they are weighed alike: with 4 flashes,
    // steps 1 and 2 count as 2 and steps 3 and 4 as 4; with 3 flashes, steps 2 and 3 count as 3.
    if (rising == evenCount) ++stepIndex;
    float weighted = 0;
    float finalShare = 0;
    // With 4 flashes and power 1, steps 1 and 2 peak at 1 * (4 - 2) / 4 = 0.5 and steps 3 and 4 at
    // 0.
    if (power > 0) {
        const float whole = std::trunc(flashes);
        finalShare = flashes - whole;
        // An odd whole count ends on a rising step, so the share is turned round: 3 flashes give
        // 1, and adding 3 / 3 lets the last step still reach 1.
        if (std::fmod(whole, 2.f) > 0) finalShare = 1 - finalShare;
        finalShare = finalShare * static_cast<float>(stepIndex) / flashes;
        weighted = value * (flashes - static_cast<float>(stepIndex)) / flashes;
    } else if (power < 0) {
        power = -power;
        // Growing runs the other way: power -1 with 4 flashes peaks at 2 / 4 = 0.5 and then at 1.
        weighted = value * static_cast<float>(stepIndex) / flashes;
    }
    // Power blends between the plain and the weighted value; at 0 the plain value passes
    // unchanged.
    const float result = value + (weighted - value) * power + finalShare;
    return std::min(result, 1.f);
}

float FlashOf(FlashCurve curve, float elapsed, float duration, float flashes, float power) {
    // Fewer than one flash counts as one, which also keeps the divisions below from zero.
    flashes = std::max(flashes, 1.f);
    // Steps count from 1 and odd ones rise. With 4 flashes over 2 seconds, 0.75 s gives ceil(1.5)
    // = 2, a falling step; it is 0.25 s into a step of 0.5 s, so the curve is read at 0.5. At time
    // 0 the index is 0, which mirrors to a reading of 0.
    const int stepIndex = static_cast<int>(std::ceil(elapsed / duration * flashes));
    const float stepDuration = duration / flashes;
    const bool rising = stepIndex % 2 != 0;
    float inStep = elapsed - stepDuration * static_cast<float>(stepIndex - 1);
    if (!rising) inStep = stepDuration - inStep;
    return WeightedFlash(flashes, power, stepIndex, rising, FlashCurveOf(curve, inStep / stepDuration));
}

}  // namespace

std::string_view EaseName(Ease ease) {
    const int index = static_cast<int>(ease);
    if (index < 0 || index >= kEaseCount) return "Unknown";
    return kEaseNames[static_cast<size_t>(index)];
}

std::optional<Ease> EaseFromInt(int value) {
    if (value < 0 || value >= kEaseCount) return std::nullopt;
    return static_cast<Ease>(value);
}

std::optional<Ease> ParseEase(std::string_view text) {
    // Text that is a number is settled here: 99 yields nothing and is not looked up as a name.
    if (std::optional<int> number = ParseDecimal(text)) return EaseFromInt(*number);
    for (size_t i = 0; i < kEaseNames.size(); ++i)
        if (EqualsIgnoringCase(text, kEaseNames[i])) return static_cast<Ease>(i);
    return std::nullopt;
}

Ease EaseOrDefault(std::string_view text) {
    if (std::optional<Ease> ease = ParseEase(text)) return *ease;
    Log::Warning("Unknown ease \"" + std::string(text) + "\", using " + std::string(EaseName(kDefaultEase)));
    return kDefaultEase;
}

float EvaluateEase(Ease ease, float elapsed, float duration, float overshootOrAmplitude, float period) {
    // Checked before the division; a duration of zero or less counts as finished.
    if (duration <= 0) return 1;
    // Elapsed must lie between 0 and duration: beyond that the circular curves take the root of a
    // negative number.
    const float t = elapsed / duration;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1);
        case Ease::InQuad:
            return t * t;
        case Ease::Unset:
        case Ease::INTERNAL_Custom:
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            return InOutQuadOf(t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            // The in-out powers double t and switch halves at 1. Subtracting 2 makes the second
            // half run from -1 to 0: t = 0.75 gives u = -0.5 and 0.5 * (-0.125 + 2) = 0.9375.
            float u = t * 2;
            if (u < 1) return 0.5f * u * u * u;
            u -= 2;
            return 0.5f * (u * u * u + 2);
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1;
            // An even power loses the sign of u, hence the outer minus that the cubic and quintic
            // forms do not need.
            return -(u * u * u * u - 1);
        }
        case Ease::InOutQuart: {
            float u = t * 2;
            if (u < 1) return 0.5f * u * u * u * u;
            u -= 2;
            return -0.5f * (u * u * u * u - 2);
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1;
            return u * u * u * u * u + 1;
        }
        case Ease::InOutQuint: {
            float u = t * 2;
            if (u < 1) return 0.5f * u * u * u * u * u;
            u -= 2;
            return 0.5f * (u * u * u * u * u + 2);
        }
        case Ease::InExpo:
            // The power alone would start at 2^-10, about 0.001, so 0 is returned explicitly;
            // OutExpo does the same at its end.
            return elapsed == 0 ? 0 : std::pow(2.f, 10 * (t - 1));
        case Ease::OutExpo:
            return elapsed == duration ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo: {
            if (elapsed == 0) return 0;
            if (elapsed == duration) return 1;
            const float u = t * 2;
            if (u < 1) return 0.5f * std::pow(2.f, 10 * (u - 1));
            return 0.5f * (2 - std::pow(2.f, -10 * (u - 1)));
        }
        case Ease::InCirc:
            return -(std::sqrt(1 - t * t) - 1);
        case Ease::OutCirc: {
            const float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            float u = t * 2;
            if (u < 1) return -0.5f * (std::sqrt(1 - u * u) - 1);
            u -= 2;
            return 0.5f * (std::sqrt(1 - u * u) + 1);
        }
        case Ease::InElastic:
            return InElasticOf(elapsed, duration, overshootOrAmplitude, period);
        case Ease::OutElastic:
            return OutElasticOf(elapsed, duration, overshootOrAmplitude, period);
        case Ease::InOutElastic:
            return InOutElasticOf(elapsed, duration, overshootOrAmplitude, period);
        case Ease::InBack:
            // Dips below 0 before it climbs: at t = 0.5 the default overshoot gives about -0.09.
            return t * t * ((overshootOrAmplitude + 1) * t - overshootOrAmplitude);
        case Ease::OutBack: {
            const float u = t - 1;
            return u * u * ((overshootOrAmplitude + 1) * u + overshootOrAmplitude) + 1;
        }
        case Ease::InOutBack:
            return InOutBackOf(t, overshootOrAmplitude);
        case Ease::InBounce:
            return InBounceOf(t);
        case Ease::OutBounce:
            return OutBounceOf(t);
        case Ease::InOutBounce:
            return InOutBounceOf(t);
        case Ease::Flash:
            return FlashOf(FlashCurve::Linear, elapsed, duration, overshootOrAmplitude, period);
        case Ease::InFlash:
            return FlashOf(FlashCurve::In, elapsed, duration, overshootOrAmplitude, period);
        case Ease::OutFlash:
            return FlashOf(FlashCurve::Out, elapsed, duration, overshootOrAmplitude, period);
        case Ease::InOutFlash:
            return FlashOf(FlashCurve::InOut, elapsed, duration, overshootOrAmplitude, period);
        case Ease::INTERNAL_Zero:
            return elapsed < duration ? 0 : 1;
    }
    // Reached only by a value outside the enumerators, which then eases as OutQuad.
    return -t * (t - 2);
}

}  // namespace engine
