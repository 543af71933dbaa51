/*
 * Checks a long-click component that sits on the same node as an ordinary button, by counting the
 * three events the pair can raise: click, long click and release. The mouse is pressed and time
 * advanced in frames, so each test decides exactly how long the hold lasts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "settings/LongClickButton.h"
#include "support/UiFixture.h"

namespace {

class LongClickButtonTest : public testsupport::UiFixture {
protected:
    // The listeners are attached before the first step, so the counters see every event from the
    // start.
    LongClickButtonTest() {
        button = engine::DefaultControls::CreateButton(MakeCanvas(), "Hold");
        button->onClick.AddListener([this] { ++clicks; });
        hold = button->GetNode()->AddComponent<quilby::LongClickButton>();
        hold->onLongClick.AddListener([this] { ++longClicks; });
        hold->onRelease.AddListener([this] { ++releases; });
        Step();
    }

    engine::Button* button = nullptr;
    quilby::LongClickButton* hold = nullptr;
    int clicks = 0;
    int longClicks = 0;
    int releases = 0;
};

// The press is checked at 0.3 seconds and again at 0.8, on either side of the default hold time.
// The tap afterwards shows that the finished hold leaves no state behind.
TEST_F(LongClickButtonTest, AHoldFiresOnceAndItsReleaseWhileATapStaysATap) {
    PressMouse(Centre());
    StepSeconds(0.3);
    EXPECT_TRUE(hold->PointerDown());
    EXPECT_EQ(longClicks, 0);
    StepSeconds(0.5);
    EXPECT_EQ(longClicks, 1);
    EXPECT_TRUE(hold->ExecutedCommand());
    EXPECT_EQ(releases, 0) << "still held";
    ReleaseMouse(Centre());
    Step();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hold->ExecutedCommand()) << "the release resets it";

    TapNode(button->GetNode());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(longClicks, 1);
    EXPECT_EQ(releases, 1) << "a tap is no long click's release";
}

// The press's own frame counts toward the hold: frames summing to exactly the hold time fire it, once.
TEST_F(LongClickButtonTest, AHoldOfExactlyTheRequiredTimeFiresOnceAndItsReleaseFiresOnRelease) {
    for (const float holdTime : {0.5f, 0.25f, 1.0f / 3}) {
        SCOPED_TRACE(holdTime);
        hold->GetNode()->SetActive(false);
        hold->requiredHoldTime = holdTime;
        // The button has a long-press duration of its own. It gets the same value so that the
        // release after the hold does not count as a click.
        button->SetLongPressDuration(holdTime);
        hold->GetNode()->SetActive(true);
        // The same fixture serves all three hold times, so each round starts from zero.
        longClicks = releases = clicks = 0;
        // At 60 frames a second the three times give 30, 15 and 20 frames. Rounding keeps 1/3 from
        // becoming 19 if the product falls just below 20.
        const int frames = static_cast<int>(std::lround(holdTime * 60));
        PressMouse(Centre());
        // For 0.5 seconds this is 29 frames, the press's own included; the next single step
        // completes the hold.
        Step(frames - 1);
        EXPECT_EQ(longClicks, 0) << "one frame short";
        Step();
        EXPECT_EQ(longClicks, 1);
        Step(30);
        EXPECT_EQ(longClicks, 1) << "held on, it does not fire again";
        EXPECT_EQ(releases, 0);
        ReleaseMouse(Centre());
        Step();
        EXPECT_EQ(releases, 1);
        EXPECT_EQ(clicks, 0) << "the release after a long press is no tap";
    }
}

}  // namespace
