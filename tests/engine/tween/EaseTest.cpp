/*
 * Checks the easing curves and the conversions between an ease, its name and its number. Tables
 * supply the expected results: fixed sample points for the ordinary curves, separate cases for the
 * flashing ones, and a list of names indexed by value. The remaining tests cover the overshoot
 * argument, strict parsing, and the fallback that logs a warning. The tests share no changing
 * state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/tween/Ease.h"

using engine::Ease;
using engine::EvaluateEase;

namespace {

// Rows are filled by position, so the order of these fields must match the columns of kCurves. The
// two middle fields are the results at fractions 0.3 and 0.7.
struct EaseCase {
    Ease ease;
    float atStart;
    float at03;
    float at07;
    float atEnd;
};

// The standard curves at fractions 0, 0.3, 0.7 and 1, computed independently; Back and Elastic with their
// default overshoot and amplitude 1.70158 and the period picked from the duration.
constexpr std::array<EaseCase, 34> kCurves = {{
    {Ease::Linear, 0, 0.300000f, 0.700000f, 1},          {Ease::InSine, 0, 0.108993f, 0.546010f, 1},
    {Ease::OutSine, 0, 0.453990f, 0.891007f, 1},         {Ease::InOutSine, 0, 0.206107f, 0.793893f, 1},
    {Ease::InQuad, 0, 0.090000f, 0.490000f, 1},          {Ease::OutQuad, 0, 0.510000f, 0.910000f, 1},
    {Ease::InOutQuad, 0, 0.180000f, 0.820000f, 1},       {Ease::InCubic, 0, 0.027000f, 0.343000f, 1},
    {Ease::OutCubic, 0, 0.657000f, 0.973000f, 1},        {Ease::InOutCubic, 0, 0.108000f, 0.892000f, 1},
    {Ease::InQuart, 0, 0.008100f, 0.240100f, 1},         {Ease::OutQuart, 0, 0.759900f, 0.991900f, 1},
    {Ease::InOutQuart, 0, 0.064800f, 0.935200f, 1},      {Ease::InQuint, 0, 0.002430f, 0.168070f, 1},
    {Ease::OutQuint, 0, 0.831930f, 0.997570f, 1},        {Ease::InOutQuint, 0, 0.038880f, 0.961120f, 1},
    {Ease::InExpo, 0, 0.007812f, 0.125000f, 1},          {Ease::OutExpo, 0, 0.875000f, 0.992188f, 1},
    {Ease::InOutExpo, 0, 0.031250f, 0.968750f, 1},       {Ease::InCirc, 0, 0.046061f, 0.285857f, 1},
    {Ease::OutCirc, 0, 0.714143f, 0.953939f, 1},         {Ease::InOutCirc, 0, 0.100000f, 0.900000f, 1},
    {Ease::InElastic, 0, 0.005408f, 0.125000f, 1},       {Ease::OutElastic, 0, 0.875000f, 1.013221f, 1},
    {Ease::InOutElastic, 0, -0.003716f, 0.948407f, 1},   {Ease::InBack, 0, -0.080200f, 0.092868f, 1},
    {Ease::OutBack, 0, 0.907132f, 1.080200f, 1},         {Ease::InOutBack, 0, -0.078833f, 1.078833f, 1},
    {Ease::InBounce, 0, 0.069375f, 0.319375f, 1},        {Ease::OutBounce, 0, 0.680625f, 0.930625f, 1},
    {Ease::InOutBounce, 0, 0.045000f, 0.955000f, 1},     {Ease::Unset, 0, 0.510000f, 0.910000f, 1},
    {Ease::INTERNAL_Custom, 0, 0.510000f, 0.910000f, 1}, {Ease::INTERNAL_Zero, 0, 0, 0, 1},
}};

// A curve must depend on the fraction of time alone, so 0.3 s of 1 s and 0.75 s of 2.5 s share one
// expected value. As an example, InOutQuad at 0.3 gives 2 * 0.3 * 0.3 = 0.18. Unset and
// INTERNAL_Custom are expected to follow OutQuad, 1 - 0.7 * 0.7 = 0.51, and INTERNAL_Zero stays at
// 0 until it jumps to 1 at the end.
TEST(EaseTest, CurvesMatchTheStandardFormulasOverAnyDuration) {
    for (float duration : {1.f, 2.5f}) {
        for (const EaseCase& c : kCurves) {
            SCOPED_TRACE(std::string(engine::EaseName(c.ease)) + " over " + std::to_string(duration) + " s");
            EXPECT_NEAR(EvaluateEase(c.ease, 0, duration), c.atStart, 1e-5f);
            EXPECT_NEAR(EvaluateEase(c.ease, 0.3f * duration, duration), c.at03, 1e-5f);
            EXPECT_NEAR(EvaluateEase(c.ease, 0.7f * duration, duration), c.at07, 1e-5f);
            EXPECT_NEAR(EvaluateEase(c.ease, duration, duration), c.atEnd, 1e-5f);
        }
    }
}

TEST(EaseTest, BackOvershootIsAParameter) {
    // With no overshoot, OutBack is OutCubic.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.3f, 1, 0), 0.657f, 1e-5f);
    // With overshoot s, InBack is t * t * ((s + 1) * t - s), here 0.25 * (4 * 0.5 - 3) = -0.25, so
    // the curve first runs backwards.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.5f, 1, 3), -0.25f, 1e-5f);
}

// The number of flashes is a float because it travels in the argument that holds the overshoot for
// the Back curves.
struct FlashCase {
    Ease ease;
    float flashes;
    float fraction;
    float expected;
};

TEST(EaseTest, FlashesGoForthAndBackOncePerFlash) {
    // The fraction times the count tells which flash is running and how far it is. Two flashes at
    // 0.75 give 1.5, half way through the second, which runs down: 0.5. The In, Out and InOut
    // forms bend each flash like a quadratic ease, so half way up gives 0.25 for InFlash and 0.75
    // for OutFlash.
    const FlashCase cases[] = {
        // Two flashes: up in the first half, down in the second, ending where they began.
        {Ease::Flash, 2, 0.25f, 0.5f},
        {Ease::Flash, 2, 0.5f, 1},
        {Ease::Flash, 2, 0.75f, 0.5f},
        {Ease::Flash, 2, 1, 0},
        {Ease::InFlash, 2, 0.25f, 0.25f},
        {Ease::InFlash, 2, 0.75f, 0.25f},
        {Ease::OutFlash, 2, 0.25f, 0.75f},
        {Ease::OutFlash, 2, 0.75f, 0.75f},
        {Ease::InOutFlash, 2, 0.125f, 0.125f},
        {Ease::InOutFlash, 2, 0.375f, 0.875f},
        // An odd count ends up.
        {Ease::Flash, 3, 0, 0},
        {Ease::Flash, 3, 0.5f, 0.5f},
        {Ease::Flash, 3, 1, 1},
    };
    for (const FlashCase& c : cases) {
        SCOPED_TRACE(std::string(engine::EaseName(c.ease)) + " x" + std::to_string(c.flashes) + " at " +
                     std::to_string(c.fraction));
        // The duration is 2, so the fraction is doubled to get the time.
        EXPECT_NEAR(EvaluateEase(c.ease, c.fraction * 2, 2, c.flashes, 0), c.expected, 1e-5f);
    }
}

// The index is the numeric value of the ease, from Unset at 0 to INTERNAL_Custom at 37. Too many
// names do not compile, while a missing one leaves an empty entry that fails the name check.
constexpr std::array<std::string_view, engine::kEaseCount> kNamesInValueOrder = {
    "Unset",         "Linear",          "InSine",  "OutSine",  "InOutSine",  "InQuad",
    "OutQuad",       "InOutQuad",       "InCubic", "OutCubic", "InOutCubic", "InQuart",
    "OutQuart",      "InOutQuart",      "InQuint", "OutQuint", "InOutQuint", "InExpo",
    "OutExpo",       "InOutExpo",       "InCirc",  "OutCirc",  "InOutCirc",  "InElastic",
    "OutElastic",    "InOutElastic",    "InBack",  "OutBack",  "InOutBack",  "InBounce",
    "OutBounce",     "InOutBounce",     "Flash",   "InFlash",  "OutFlash",   "InOutFlash",
    "INTERNAL_Zero", "INTERNAL_Custom",
};

TEST(EaseTest, EveryMemberHasItsNameAndValue) {
    for (int value = 0; value < engine::kEaseCount; ++value) {
        const std::string_view name = kNamesInValueOrder[static_cast<size_t>(value)];
        // This stops the test before the next line dereferences an empty optional.
        ASSERT_TRUE(engine::EaseFromInt(value).has_value());
        EXPECT_EQ(engine::EaseName(*engine::EaseFromInt(value)), name);
        EXPECT_EQ(engine::ParseEase(name), engine::EaseFromInt(value));
        // A number written as text is accepted too, so "5" parses to the same ease as "InQuad".
        EXPECT_EQ(engine::ParseEase(std::to_string(value)), engine::EaseFromInt(value));
    }
    EXPECT_EQ(engine::EaseFromInt(-1), std::nullopt);
    EXPECT_EQ(engine::EaseFromInt(engine::kEaseCount), std::nullopt);
}

TEST(EaseTest, ParsingIgnoresCaseAndRefusesAnythingElse) {
    EXPECT_EQ(engine::ParseEase("outquad"), Ease::OutQuad);
    EXPECT_EQ(engine::ParseEase("INOUTFLASH"), Ease::InOutFlash);
    EXPECT_EQ(engine::ParseEase("internal_zero"), Ease::INTERNAL_Zero);
    // The last valid number is 37, so "38" is just out of range. Signs, spaces, trailing
    // characters and partial names are refused rather than trimmed or matched loosely.
    for (std::string_view bad : {"", "38", "-1", "5x", "+5", " OutQuad", "Out Quad", "OutQuadd", "Quad"})
        EXPECT_EQ(engine::ParseEase(bad), std::nullopt) << '"' << bad << '"';
}

TEST(EaseTest, UnknownTextFallsBackToOutQuadWithAWarning) {
    engine::LogCapture log;
    EXPECT_EQ(engine::EaseOrDefault("inback"), Ease::InBack);
    // A known name must log nothing, so the single line counted further down can only come from
    // the unknown one.
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(engine::EaseOrDefault("Bouncy"), Ease::OutQuad);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_TRUE(log.Contains("Bouncy"));
}

}  // namespace
