/*
 * Presses, holds and moves a simulated mouse over one button and counts the clicks and long
 * presses it reports. The two must exclude each other: a hold that reached the threshold gives no
 * click on release, while an early release gives a click and no long press. Time advances only
 * through the step calls, so each wait is chosen to fall clearly on one side of the threshold.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "support/UiFixture.h"

namespace {

class ButtonLongPressTest : public testsupport::UiFixture {
protected:
    ButtonLongPressTest() {
        button = engine::DefaultControls::CreateButton(MakeCanvas(), "Hold");
        button->onClick.AddListener([this] { ++clicks; });
        button->onLongPress.AddListener([this] { ++longPresses; });
        Step();
    }

    engine::Button* button = nullptr;
    int clicks = 0;
    int longPresses = 0;
};

TEST_F(ButtonLongPressTest, AHeldPressFiresOnceAtTheThresholdAndItsReleaseIsNoClick) {
    PressMouse(Centre());
    StepSeconds(0.45);
    EXPECT_EQ(longPresses, 0) << "not before half a second";
    StepSeconds(0.1);
    EXPECT_EQ(longPresses, 1);
    // Another full second is twice the default threshold, so a timer that repeated would show
    // here.
    StepSeconds(1);
    EXPECT_EQ(longPresses, 1) << "one long press per press";
    ReleaseMouse(Centre());
    Step();
    EXPECT_EQ(clicks, 0);

    TapNode(button->GetNode());
    EXPECT_EQ(clicks, 1) << "the next tap clicks again";
    EXPECT_EQ(longPresses, 1);
}

TEST_F(ButtonLongPressTest, MovingPastTheDragThresholdOrReleasingEarlyCancelsTheHold) {
    struct Case {
        const char* what;
        glm::vec2 moveTo;
        bool release;
        int longPresses;
        int clicks;
    };
    const Case cases[] = {
        {"a small wobble", Centre() + glm::vec2(2, 0), false, 1, 0},
        {"a move past the threshold", Centre() + glm::vec2(60, 0), false, 0, 0},
        {"an early release", Centre(), true, 0, 1},
    };
    for (const Case& c : cases) {
        clicks = longPresses = 0;
        PressMouse(Centre());
        StepSeconds(0.2);
        MoveMouse(c.moveTo);
        if (c.release) ReleaseMouse(c.moveTo);
        // Together with the 0.2 s before the move this passes half a second, so a count of 0 means
        // the hold was cancelled, not that it was too short.
        StepSeconds(0.6);
        EXPECT_EQ(longPresses, c.longPresses) << c.what;
        // In the early release row the button is already up, and this second release must not add
        // a click.
        ReleaseMouse(c.moveTo);
        MoveMouse(Centre());
        Step();
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(ButtonLongPressTest, TheThresholdIsTheButtonsOwnAndANonInteractableButtonStaysQuiet) {
    button->SetLongPressDuration(1.5f);
    PressMouse(Centre());
    StepSeconds(1.2);
    EXPECT_EQ(longPresses, 0);
    StepSeconds(0.4);
    EXPECT_EQ(longPresses, 1);
    ReleaseMouse(Centre());
    Step();

    button->SetInteractable(false);
    // Two seconds is longer than the 1.5 s set above, so only the interactable flag keeps the
    // count at 1.
    HoldNode(button->GetNode(), 2);
    EXPECT_EQ(longPresses, 1);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
