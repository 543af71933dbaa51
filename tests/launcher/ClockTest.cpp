/*
 * Loads the clock bar's layout on a headless engine and checks what it shows for times and formats
 * that the test chooses. The fixture's `now` is handed to Date as the local time. A typical test
 * sets the time, builds the bar, steps frames and reads the digits back from the bar's text nodes.
 * Digits change only while a frame is stepped, so checks on them follow a Step. The format
 * preference and the single Clock instance are shared state outside the fixture, which is why the
 * order of building, destroying and stepping matters.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "input/QuilbyButton.h"
#include "launcher/Clock.h"
#include "launcher/Date.h"
#include "support/EngineFixture.h"

namespace {

using quilby::Clock;
using quilby::Date;

constexpr const char* kLayout = "layouts/clock.json";

// The shipped clock bar on the headless engine, with the launcher's local time set by the test. The
// screen is a quarter of the phone's size: the design space is the same, and the blink tests draw
// hundreds of frames.
class ClockTest : public testsupport::EngineFixture {
protected:
    ClockTest() : EngineFixture(270, 480) {
        engine::ComponentRegistry::Register<Clock>();
        engine::ComponentRegistry::Register<Date>();
        engine::ComponentRegistry::Register<quilby::QuilbyButton>();
        // The lambda holds the fixture and copies `now` at each call, so a later SetTime takes
        // effect without setting the source again.
        Date::SetLocalTimeSource([this] { return now; });
        // `tm_year` counts from 1900 and `tm_mon` from 0, so 124, 2 and 5 mean 5 March 2024.
        now.tm_year = 124;
        now.tm_mon = 2;
        now.tm_mday = 5;
        canvas = MakeCanvas();
    }
    // The time source points into this fixture, so it has to be dropped before the fixture is
    // gone.
    ~ClockTest() override { Date::ResetLocalTimeSource(); }

    // Each call overwrites `bar`, so a test that builds two bars must keep the first pointer
    // itself. Null means either that the layout gave no bar or that the bar holds no Clock; in the
    // second case `bar` is still set.
    Clock* MakeBar() {
        bar = engine::Layouts::Instantiate(kLayout, "ClockBar", canvas);
        return bar ? bar->Find<Clock>("Clock") : nullptr;
    }
    void SetTime(int hour, int minute) {
        now.tm_hour = hour;
        now.tm_min = minute;
    }
    // Stores 1 for twelve hours or 0 for twenty-four and then has Clock read the value. It can be
    // called before a bar exists or while one is showing.
    static void SetFormat(bool twelveHour) {
        engine::Prefs::SetInt(Clock::kFormatPreference, twelveHour ? 1 : 0);
        Clock::CheckPeriodText();
    }
    // Names are relative to the digits, so "Hour" becomes "Clock/Digits/Hour". MakeBar must have
    // set `bar` first; the two readers below rely on this too.
    engine::Node* Part(const char* name) const { return bar->Find(std::string("Clock/Digits/") + name); }
    std::string TextOf(const char* name) const { return Part(name)->GetComponent<engine::Text>()->GetText(); }
    float SeparatorAlpha() const { return Part("Separator")->GetComponent<engine::Text>()->Alpha(); }

    engine::Node* canvas = nullptr;
    engine::Node* bar = nullptr;
    // Zeroed, so a test that sets no time runs at 0:00.
    std::tm now{};
};

// --- Layout ---

TEST_F(ClockTest, TheBarLoadsWithoutAProblemAndHoldsItsNamedParts) {
    {
        // The capture ends with this block, so only loading the template is held to a silent log.
        // Each captured line is reported as its own failure, with its text.
        engine::LogCapture log;
        ASSERT_TRUE(engine::Layouts::Template(kLayout, "ClockBar"));
        for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;
    }
    ASSERT_TRUE(MakeBar());
    EXPECT_EQ(Clock::_instance, bar->Find<Clock>("Clock"));
    EXPECT_TRUE(bar->Find<Date>("Date"));
    EXPECT_TRUE(bar->Find<engine::Text>("Date"));
    for (const char* button : {"SettingsButton", "MessagesButton"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(bar->Find(button));
        EXPECT_TRUE(bar->Find<engine::Button>(button));
        EXPECT_TRUE(bar->Find(button)->Find<engine::Image>("Icon")->GetTexture());
    }
}

TEST_F(ClockTest, TheDigitSheetHoldsTheDigitsAndBothMarksInCellsOfOneSize) {
    ASSERT_TRUE(MakeBar());
    auto* hour = Part("Hour")->GetComponent<engine::Text>();
    const auto& sheet = hour->SpriteSheet();
    ASSERT_TRUE(sheet);
    // Sprite indexes start at 0, so a sheet needs more cells than its highest index. The afternoon
    // mark, drawn as index 12 in the cases below, needs at least 13.
    EXPECT_GT(hour->SpriteColumns() * hour->SpriteRows(), Clock::kPmSprite);
    EXPECT_EQ(sheet->Width() % hour->SpriteColumns(), 0);
    EXPECT_EQ(sheet->Height() % hour->SpriteRows(), 0);
    for (const char* name : {"Separator", "Minutes", "Period"}) {
        auto* text = Part(name)->GetComponent<engine::Text>();
        // The same sheet cut into the same grid makes an index stand for the same picture in all
        // four texts.
        EXPECT_EQ(text->SpriteSheet(), sheet) << name;
        EXPECT_EQ(text->SpriteColumns(), hour->SpriteColumns()) << name;
        EXPECT_EQ(text->SpriteRows(), hour->SpriteRows()) << name;
    }
}

// --- Drawing the time ---

struct TimeCase {
    // From 0 to 23 in both formats; only the expected texts depend on `twelveHour`.
    int hour;
    int minute;
    bool twelveHour;
    const char* hourText;
    const char* minuteText;
    const char* periodText;  // null when the mark is hidden
};

TEST_F(ClockTest, DrawsTheHourMinutesAndPeriodOfEachFormat) {
    // The cases sit around the turns of the twelve-hour clock: hour 0 shows as 12 with mark 11, 12
    // stays 12 with mark 12, and 13 becomes 1. Minutes are padded to two digits and hours are not,
    // so 0:05 in the 24-hour format is "0" and "05".
    const TimeCase cases[] = {
        {0, 5, false, "<sprite index=0>", "<sprite index=0><sprite index=5>", nullptr},
        {0, 5, true, "<sprite index=1><sprite index=2>", "<sprite index=0><sprite index=5>",
         "<sprite index=11>"},
        {12, 30, false, "<sprite index=1><sprite index=2>", "<sprite index=3><sprite index=0>", nullptr},
        {12, 30, true, "<sprite index=1><sprite index=2>", "<sprite index=3><sprite index=0>",
         "<sprite index=12>"},
        {13, 0, false, "<sprite index=1><sprite index=3>", "<sprite index=0><sprite index=0>", nullptr},
        {13, 0, true, "<sprite index=1>", "<sprite index=0><sprite index=0>", "<sprite index=12>"},
        {11, 59, true, "<sprite index=1><sprite index=1>", "<sprite index=5><sprite index=9>",
         "<sprite index=11>"},
        {23, 59, true, "<sprite index=1><sprite index=1>", "<sprite index=5><sprite index=9>",
         "<sprite index=12>"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) +
                     (c.twelveHour ? " 12h" : " 24h"));
        SetFormat(c.twelveHour);
        SetTime(c.hour, c.minute);
        ASSERT_TRUE(MakeBar());
        Step();
        EXPECT_EQ(TextOf("Hour"), c.hourText);
        EXPECT_EQ(TextOf("Minutes"), c.minuteText);
        EXPECT_EQ(Part("Period")->ActiveSelf(), c.periodText != nullptr);
        if (c.periodText) {
            EXPECT_EQ(TextOf("Period"), c.periodText);
        }
        // Only one Clock may live at a time. Were the old bar still there, the next case's Clock
        // would destroy itself and MakeBar would return null.
        engine::Destroy(bar);
        Step();
    }
}

TEST_F(ClockTest, RedrawsWhenTheMinuteTurnsAndOnlyThen) {
    SetTime(9, 59);
    Clock* clock = MakeBar();
    ASSERT_TRUE(clock);
    // No real minute equals -1, so the first frame draws whatever the time is.
    EXPECT_EQ(clock->CurrentMinute(), -1);
    Step();
    EXPECT_EQ(clock->CurrentMinute(), 59);
    // 9:59 has one hour digit and 10:00 has two, so the digits' width must grow past this value
    // after the turn.
    const float width = engine::RectTransform::Of(bar->Find("Clock/Digits"))->Size().x;

    // A text changed behind the clock's back shows that an unchanged minute draws nothing.
    Part("Hour")->GetComponent<engine::Text>()->SetText("");
    Step(30);
    EXPECT_EQ(TextOf("Hour"), "");

    SetTime(10, 0);
    Step();
    EXPECT_EQ(TextOf("Hour"), "<sprite index=1><sprite index=0>");
    EXPECT_EQ(TextOf("Minutes"), "<sprite index=0><sprite index=0>");
    EXPECT_GT(engine::RectTransform::Of(bar->Find("Clock/Digits"))->Size().x, width);
}

TEST_F(ClockTest, AFormatSwitchRedrawsInTheNextFrameWithoutWaitingForTheMinute) {
    SetTime(13, 0);
    ASSERT_TRUE(MakeBar());
    Step();
    ASSERT_EQ(TextOf("Hour"), "<sprite index=1><sprite index=3>");
    ASSERT_FALSE(Part("Period")->ActiveSelf());

    // The time stays at 13:00 throughout, so the redraw can come only from the change of format.
    SetFormat(true);
    EXPECT_TRUE(Clock::ShouldUpdatePeriod());
    Step();
    EXPECT_EQ(TextOf("Hour"), "<sprite index=1>");
    EXPECT_TRUE(Part("Period")->ActiveSelf());
    EXPECT_EQ(TextOf("Period"), "<sprite index=12>");

    SetFormat(false);
    Step();
    EXPECT_EQ(TextOf("Hour"), "<sprite index=1><sprite index=3>");
    EXPECT_FALSE(Part("Period")->ActiveSelf());
}

TEST_F(ClockTest, AMissingOrStrayFormatPreferenceMeansTheTwentyFourHourClock) {
    // Three ways to have no valid choice: no key, a number other than 0 and 1, and a string. The
    // text "1" does not count as the number 1.
    engine::Prefs::DeleteKey(Clock::kFormatPreference);
    Clock::CheckPeriodText();
    EXPECT_FALSE(Clock::ShouldUpdatePeriod());
    engine::Prefs::SetInt(Clock::kFormatPreference, 2);
    Clock::CheckPeriodText();
    EXPECT_FALSE(Clock::ShouldUpdatePeriod());
    engine::Prefs::SetString(Clock::kFormatPreference, "1");
    Clock::CheckPeriodText();
    EXPECT_FALSE(Clock::ShouldUpdatePeriod());
}

TEST_F(ClockTest, TheClockReadsTheFormatWhenItIsCreated) {
    // Written straight to the preferences, without CheckPeriodText, so the clock has to pick the
    // value up by itself.
    engine::Prefs::SetInt(Clock::kFormatPreference, 1);
    SetTime(0, 5);
    ASSERT_TRUE(MakeBar());
    Step();
    EXPECT_EQ(TextOf("Hour"), "<sprite index=1><sprite index=2>");
    EXPECT_TRUE(Part("Period")->ActiveSelf());
}

TEST(ClockNumbers, SetNumbersGivesOneSpriteTagPerCharacter) {
    engine::Text text;
    Clock::SetNumbers(&text, "07");
    EXPECT_EQ(text.GetText(), "<sprite index=0><sprite index=7>");
    Clock::SetNumbers(&text, "");
    EXPECT_EQ(text.GetText(), "");
    // A null text must be accepted; the test passes by returning from this call.
    Clock::SetNumbers(nullptr, "12");
}

// --- The separator's blink ---

TEST_F(ClockTest, TheSeparatorBlinksEndlesslyInCyclesOfOnePointNineSeconds) {
    Clock* clock = MakeBar();
    ASSERT_TRUE(clock && clock->Blink());
    // The four stretches add up: 0.15 + 0.6 + 0.25 + 0.9 = 1.9 s.
    EXPECT_FLOAT_EQ(clock->Blink()->Duration(), 1.9f);
    EXPECT_EQ(clock->Blink()->Loops(), -1);
    EXPECT_FLOAT_EQ(SeparatorAlpha(), 1);

    // Out over 0.15 s, held out for 0.6 s, in over 0.25 s, held in for 0.9 s; then again. In frames of
    // 1/60 s: out by frame 9, in from frame 45 to 60, a cycle of 114.
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        // Frame 4 is about 0.067 s into the 0.15 s fade. The wide bounds ask only that the fade is
        // under way, not for an exact curve.
        Step(4);
        EXPECT_GT(SeparatorAlpha(), 0.05f);
        EXPECT_LT(SeparatorAlpha(), 0.95f);
        Step(8);  // frame 12
        EXPECT_FLOAT_EQ(SeparatorAlpha(), 0);
        Step(32);  // frame 44
        EXPECT_FLOAT_EQ(SeparatorAlpha(), 0);
        Step(7);  // frame 51, fading back in
        EXPECT_GT(SeparatorAlpha(), 0.05f);
        EXPECT_LT(SeparatorAlpha(), 0.95f);
        Step(10);  // frame 61
        EXPECT_FLOAT_EQ(SeparatorAlpha(), 1);
        Step(52);  // frame 113, the last of the cycle
        EXPECT_FLOAT_EQ(SeparatorAlpha(), 1);
        // The steps add up to 4 + 8 + 32 + 7 + 10 + 52 + 1 = 114 frames, so the second pass starts
        // at the same point of the blink as the first.
        Step(1);
    }
}

TEST_F(ClockTest, TheBlinkStopsWithTheClock) {
    Clock* clock = MakeBar();
    ASSERT_TRUE(clock && clock->Blink());
    StepSeconds(0.5);
    // Destroys the component alone. The bar's nodes stay, so the separator can still be read
    // afterwards.
    engine::Destroy(clock);
    Step();
    EXPECT_EQ(Clock::_instance, nullptr);
    const float alpha = SeparatorAlpha();
    StepSeconds(2);
    EXPECT_FLOAT_EQ(SeparatorAlpha(), alpha);
}

// --- One clock ---

TEST_F(ClockTest, ASecondClockDestroysItselfAndTheFirstStays) {
    Clock* first = MakeBar();
    ASSERT_TRUE(first);
    // The next MakeBar replaces `bar`, and the last check still needs the first one.
    engine::Node* firstBar = bar;
    engine::LogCapture log;
    EXPECT_EQ(MakeBar(), nullptr);
    EXPECT_TRUE(log.Contains("A second Clock was destroyed"));
    EXPECT_EQ(Clock::_instance, first);
    Step();
    EXPECT_EQ(bar->Find<Clock>("Clock"), nullptr);
    EXPECT_EQ(firstBar->Find<Clock>("Clock"), first);
}

TEST_F(ClockTest, AClockWithoutItsPartsSaysSoAndRunsHarmlessly) {
    engine::LogCapture log;
    // A plain rectangle with none of the digit nodes that the layout would supply.
    engine::Node* node = MakeRect(canvas, "Bare", {100, 100});
    node->AddComponent<Clock>();
    EXPECT_TRUE(log.Contains("lacks some of"));
    SetTime(8, 15);
    Step(3);
    // The minute is still followed without texts to draw, but with no separator there is no blink.
    EXPECT_EQ(Clock::_instance->CurrentMinute(), 15);
    EXPECT_EQ(Clock::_instance->Blink(), nullptr);
}

}  // namespace
