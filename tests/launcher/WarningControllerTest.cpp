/*
 * Drives the start screen frame by frame through taps, touches and waits, and reads back what it
 * shows. The tests follow it from the first wait, when taps are refused, to the invitation that
 * pulses, and then to loading, when the text gives way to the progress bar. Each test writes its
 * channels or preference before loading starts, and steps the engine to let time pass. The timing
 * test samples the invitation's alpha every frame and measures the pulse from those samples.
 */
#include "launcher/WarningController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/Text.h"
#include "support/StorageStartScreen.h"

namespace {

using quilby::WarningController;

class WarningControllerTest : public testsupport::StorageStartScreen {
protected:
    // ActiveInHierarchy also takes the parents into account, so a part under a hidden parent
    // counts as not shown.
    bool PressTextShown() const { return view->Find("PressText")->ActiveInHierarchy(); }
    bool BarShown() const { return view->Find("ProgressBar")->ActiveInHierarchy(); }
    float PressAlpha() const { return Part("PressText")->Color().a; }
};

TEST_F(WarningControllerTest, TapsBeforeTheInvitationAndDuringLoadingDoNothing) {
    WriteChannel("alpha", 0, 0, 0);
    // The capture begins before the first tap, so the counts at the end cover the whole test.
    engine::LogCapture log;
    EXPECT_FALSE(BarShown());
    StepSeconds(1.0);
    TapNode(view);
    EXPECT_FALSE(warning->CanStart());
    EXPECT_FALSE(warning->IsLoading());
    EXPECT_TRUE(PressTextShown());

    // Together with the second above this makes 1.3 s, just past the 1.25 s at which the pulse
    // test sees the invitation start to move.
    StepSeconds(0.3);
    ASSERT_TRUE(warning->CanStart());
    TapNode(view);
    EXPECT_TRUE(warning->IsLoading());
    EXPECT_FALSE(PressTextShown());
    EXPECT_TRUE(BarShown());
    // One tap falls during loading and one after its end; the single log line below shows that
    // neither starts another load.
    TapNode(view);
    StepUntil([this] { return LoadingEnded(); });
    TapNode(view);
    EXPECT_EQ(log.Count("Started loading channels!"), 1);
    EXPECT_FALSE(log.Contains("loading already")) << "the screen refuses the tap before storage sees it";
}

TEST_F(WarningControllerTest, AFingerTapThatBeginsAndEndsWithinOneFrameStartsLoading) {
    WriteChannel("alpha", 0, 0, 0);
    StepSeconds(1.3);
    ASSERT_TRUE(warning->CanStart());
    // Both phases are queued before the one Step, so no frame ever sees the finger held down.
    engine::Input::InjectTouch(1, engine::Touch::Phase::Began, At(540, 960));
    engine::Input::InjectTouch(1, engine::Touch::Phase::Ended, At(540, 960));
    Step();
    EXPECT_TRUE(warning->IsLoading());
}

TEST_F(WarningControllerTest, ALockedScreenNeverStartsLoading) {
    warning->debugLockScreen = true;
    StartLoading();
    EXPECT_FALSE(warning->IsLoading());
    EXPECT_FALSE(storage->isLoadingApps);
    EXPECT_TRUE(PressTextShown());
}

TEST_F(WarningControllerTest, TheInvitationPulsesUpAndBackWithAPause) {
    const float resting = PressAlpha();
    // Keeps the resting alpha far from the full value, so the conditions below cannot hold for the
    // same frame.
    ASSERT_LT(resting, 0.5f);
    // The alpha of every frame for two pulses and a bit.
    std::vector<std::pair<double, float>> frames;
    // The expected marks are about 1.25 s for the rise, 1.90 for the top, 2.55 for rest, 2.70 for
    // the second rise and 3.35 for its top, all inside this window.
    while (engine::Time::time() < 4.3) {
        Step();
        frames.emplace_back(engine::Time::time(), PressAlpha());
    }
    const auto firstTime = [&frames](double from, auto condition) {
        for (const auto& [time, alpha] : frames) {
            if (time >= from && condition(alpha)) return time;
        }
        // A phase that never comes yields -1, which makes the next difference negative and fails
        // its check.
        return -1.0;
    };
    const auto full = [](float alpha) { return alpha > 0.999f; };
    const auto atRest = [resting](float alpha) { return alpha < resting + 0.001f; };
    const auto moving = [resting](float alpha) { return alpha > resting + 0.001f; };

    const double rises = firstTime(0, moving);
    EXPECT_NEAR(rises, 1.25, 0.05) << "still during the first wait";
    const double top = firstTime(rises, full);
    EXPECT_NEAR(top - rises, 0.65, 0.05);
    const double down = firstTime(top, atRest);
    EXPECT_NEAR(down - top, 0.65, 0.05);
    const double risesAgain = firstTime(down, moving);
    EXPECT_NEAR(risesAgain - down, 0.15, 0.05) << "the pause";
    EXPECT_NEAR(firstTime(risesAgain, full) - risesAgain, 0.65, 0.05);
}

class LoadingBarTest : public WarningControllerTest,
                       public testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(LoadingBarTest, ShowsOnlyWhenThePreferenceIsOne) {
    // The preference is set before loading starts, and the check that loading runs comes first, so
    // a hidden bar cannot be due to a load that never began.
    engine::Prefs::SetInt(WarningController::kShowLoadingBarKey, GetParam().first);
    WriteChannel("alpha", 0, 0, 0);
    StartLoading();
    EXPECT_TRUE(warning->IsLoading());
    EXPECT_EQ(BarShown(), GetParam().second);
    StepUntil([this] { return LoadingEnded(); });
    // The count is filled in even when the bar stays hidden: one channel was written, so it ends
    // at 1/1.
    EXPECT_EQ(Part("ChannelNumber")->GetText(), "1/1");
}

// The value 2 shows that the test is for exactly one, not for any non-zero number.
INSTANTIATE_TEST_SUITE_P(Preference, LoadingBarTest,
                         testing::Values(std::pair{1, true}, std::pair{0, false}, std::pair{2, false}));

}  // namespace
