/*
 * Feeds timed remote reports through the launcher's Wii Remote handling and checks what comes out:
 * pointer position, mouse buttons, cursor rotation, log lines and the reports sent back. Replay
 * takes one text per remote, its lines stamped with times, and the order of the texts gives the
 * remote's index; an empty text still gives a remote. The tests then step the engine clock past
 * those times, so moving a report or a step can change what a check sees. The last test adds a
 * device of its own instead.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "channels/EmptyAppHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/SystemPointer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "input/WiimoteController.h"
#include "input/WiimoteReport.h"
#include "launcher/CameraController.h"
#include "launcher/InputController.h"
#include "settings/SettingsController.h"
#include "support/WiimoteHome.h"
#include "support/WiimoteReports.h"

namespace {

namespace R = testsupport::WiimoteReports;
namespace B = quilby::WiimoteReport;
using quilby::WiimoteController;

using WiimoteReplayTest = testsupport::WiimoteHome;

struct StickRest {
    glm::ivec2 rest;
    bool calibrates;
};

class WiimoteNunchukTest : public WiimoteReplayTest, public testing::WithParamInterface<StickRest> {};

TEST_P(WiimoteNunchukTest, AStickRestingAtZeroOnAnAxisNeverCalibratesAndMovesNothing) {
    const StickRest c = GetParam();
    engine::LogCapture log;
    // Only x is pushed, so {128, 128} becomes {200, 128}. The row that calibrates must move the
    // pointer right, and the others must leave it where it was.
    const glm::ivec2 moved = c.rest + glm::ivec2(72, 0);
    Replay({R::Line(At(0.05), R::Status(true)) + R::Line(At(0.1), R::NunchukId()) +
            R::Line(At(0.2), R::Data(0, std::nullopt, c.rest)) +
            R::Line(At(0.4), R::Data(0, std::nullopt, moved))});
    // Stops between the rest report at 0.2 and the pushed one at 0.4, so calibration is judged on
    // the resting stick alone.
    StepSeconds(0.35);
    EXPECT_EQ(Remote(0).isNunchuckCalibrated, c.calibrates);
    // The line is expected for each row, also for those that stay uncalibrated: the log tells of
    // the attempt, and only the flag tells of its result.
    EXPECT_TRUE(log.Contains("Calibrating! " + std::to_string(c.rest.x) + " || " + std::to_string(c.rest.y)));
    const glm::ivec2 before = Pointer();
    StepSeconds(0.2);
    // 72 steps at 0.035 pixels a step is 3 whole pixels a frame.
    if (c.calibrates)
        EXPECT_GT(Pointer().x, before.x + 20);
    else
        EXPECT_EQ(Pointer(), before);
}

// The first two rows have a zero on one axis only, which shows that either axis is enough to
// refuse the position.
INSTANTIATE_TEST_SUITE_P(Rests, WiimoteNunchukTest,
                         testing::Values(StickRest{{0, 128}, false}, StickRest{{128, 0}, false},
                                         StickRest{{128, 128}, true}));

TEST_F(WiimoteReplayTest, WithoutSensorBarOrNunchukTheDPadMovesThePointerAndStandsTheCursorUpright) {
    // Held sideways: down moves right, left moves down the display.
    Replay({R::Line(At(0.1), R::Data(B::kDown | B::kLeft))});
    engine::RectTransform* cursor = quilby::InputController::_instance->MainCursor();
    ASSERT_EQ(Remote(0).cursor.Get(), cursor) << "the main remote's cursor is the launcher's";
    StepSeconds(0.15);
    // The cursor is tilted first, after the report at 0.1 has arrived; otherwise a rotation of 0
    // could simply be the one it started with.
    cursor->SetLocalEulerAngles({0, 0, 30});
    const glm::ivec2 before = Pointer();
    Step(4);
    EXPECT_EQ(Pointer(), before + glm::ivec2(12, 12)) << "3 pixels a frame on both axes";
    EXPECT_FLOAT_EQ(cursor->LocalEulerAngles().z, 0);
}

TEST_F(WiimoteReplayTest, AAndTwoTogetherGiveOneLeftPressThatLastsUntilBothAreUp) {
    Replay({R::Line(At(0.1), R::Data(B::kA)) + R::Line(At(0.2), R::Data(B::kA | B::kTwo)) +
            R::Line(At(0.3), R::Data(B::kTwo)) + R::Line(At(0.4), R::Data(0))});
    int presses = 0, releases = 0;
    auto stepTo = [&](double seconds) {
        // The press and release queries answer for the current frame, so they are added up after
        // each single step; one look after a longer StepSeconds would miss the edges in between.
        for (double end = engine::Time::time() + seconds; engine::Time::time() < end;) {
            Step();
            presses += engine::Input::GetMouseButtonDown(engine::MouseButton::Left);
            releases += engine::Input::GetMouseButtonUp(engine::MouseButton::Left);
        }
    };
    // 0.35 lies after A is let go at 0.3 and before 2 follows at 0.4, so a release tied to A alone
    // would show here.
    stepTo(0.35);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_TRUE(engine::Input::GetMouseButton(engine::MouseButton::Left)) << "2 alone still holds it";
    stepTo(0.15);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(engine::Input::GetMouseButton(engine::MouseButton::Right));
}

TEST_F(WiimoteReplayTest, PlusTurnsThePageOnTheGridAndDoesNothingOnTheSettingsScreen) {
    Replay({R::Line(At(0.1), R::Data(B::kPlus)) + R::Line(At(0.2), R::Data(0)) +
            R::Line(At(4.0), R::Data(B::kPlus)) + R::Line(At(4.1), R::Data(0))});
    StepSeconds(1.0);
    EXPECT_EQ(Grid().CurrentGrid(), 1);
    quilby::SettingsController::OpenSettings();
    // The clock goes from 1.0 to 4.5, which gives the screen three seconds to open before the
    // second press at 4.0.
    StepSeconds(3.5);
    ASSERT_TRUE(quilby::SettingsController::IsOpen());
    StepSeconds(1.0);
    EXPECT_EQ(Grid().CurrentGrid(), 1);
}

TEST_F(WiimoteReplayTest, TwoHoverRumblesAFifthOfASecondApartGiveOneRumble) {
    Replay({""});
    StepSeconds(1.0);  // past the rumble of the remote's arrival and its pause
    // Reports sent on arrival are already in the list, so only those from this position on belong
    // to the hovers.
    const size_t before = SentTo(0).size();
    quilby::EmptyAppHandler* tile = Grid().EmptyChannels(0)[0].Get();
    ASSERT_NE(tile, nullptr);
    auto hover = [tile] { tile->ShowBlueBorder(); };
    hover();
    StepSeconds(0.2);
    hover();
    StepSeconds(0.6);
    std::vector<std::string> rumbles;
    const auto sent = SentTo(0);
    for (size_t i = before; i < sent.size(); ++i) rumbles.push_back(sent[i].hex);
    EXPECT_EQ(rumbles, (std::vector<std::string>{"15 01", "15 00"}));
    hover();
    StepSeconds(0.1);
    EXPECT_EQ(SentTo(0).size(), sent.size() + 2) << "once the pause is over, it rumbles again";
}

TEST_F(WiimoteReplayTest, EachIndexLightsItsPlayerLightsAndThirteenAndAboveLightAllFour) {
    Replay(std::vector<std::string>(15, ""));
    const std::vector<std::string> lights{"10", "20", "40", "80", "30", "50", "90", "60",
                                          "a0", "c0", "70", "b0", "e0", "f0", "f0"};
    for (int index = 0; index < 15; ++index) {
        std::string first;
        // Other reports may be sent too, so the first that starts with 11 is taken. If there is
        // none, first stays empty and the comparison fails with the index.
        for (const auto& sent : SentTo(index)) {
            if (sent.hex.rfind("11 ", 0) == 0) {
                first = sent.hex;
                break;
            }
        }
        EXPECT_EQ(first, "11 " + lights[static_cast<size_t>(index)]) << "index " << index;
    }
}

TEST_F(WiimoteReplayTest, StabilisationTwoClosesHalfTheDistanceEachFrame) {
    Replay({R::Line(At(0.1), R::Data(0, R::DotsPointingAt({0.8f, 0.7f})))});
    StepSeconds(0.1);
    const glm::vec2 size(Controller().Pointer().DisplaySize());
    // The dots' height counts from the bottom and the display's from the top, so the target lies
    // at 80 percent of the width and 30 percent of the height.
    const glm::vec2 target{size.x * 0.8f, size.y * (1 - 0.7f)};
    float distance = glm::length(target - glm::vec2(Pointer()));
    // From 100 pixels four halvings give 50, 25, 12.5 and 6.25, so even the last one is larger
    // than the tolerance of 2 that whole pixel positions need.
    ASSERT_GT(distance, 100);
    for (int frame = 0; frame < 4; ++frame) {
        Step();
        const float next = glm::length(target - glm::vec2(Pointer()));
        EXPECT_NEAR(next, distance / 2, 2) << "frame " << frame;
        distance = next;
    }
}

TEST_F(WiimoteReplayTest, ALostDotIsPredictedAndRollingTheBarTurnsTheCursor) {
    using Dots = std::array<glm::ivec2, 2>;
    // The pair has its middle at (500, 300) and a half spread of 100. Turned by 30 degrees that
    // half becomes about (87, 50), which gives (413, 250) and (587, 350) with the middle unmoved.
    Replay({R::Line(At(0.1), R::Data(0, Dots{glm::ivec2(400, 300), glm::ivec2(600, 300)})) +
            // Only the first dot: the other is where the pair's spread puts it.
            R::Line(At(0.6), R::OneDot(glm::ivec2(400, 300))) +
            // Rolled by 30 degrees about the same middle.
            R::Line(At(0.8), R::Data(0, Dots{glm::ivec2(413, 250), glm::ivec2(587, 350)}))});
    engine::RectTransform* cursor = quilby::InputController::_instance->MainCursor();
    StepSeconds(0.55);
    const glm::ivec2 settled = Pointer();
    EXPECT_NEAR(cursor->LocalEulerAngles().z, 0, 0.01) << "level as at calibration: upright";
    StepSeconds(0.1);
    EXPECT_LE(glm::length(glm::vec2(Pointer() - settled)), 1.5f) << "one dot lost, the pointing stays";
    StepSeconds(0.3);
    EXPECT_LE(glm::length(glm::vec2(Pointer() - settled)), 1.5f);
    EXPECT_NEAR(cursor->LocalEulerAngles().z, 30, 0.5);
}

TEST_F(WiimoteReplayTest, AnExtraRemotePointingAtTheCentreStaysAtTheCentreWithItsOwnCursor) {
    // The first remote gets no reports and is the main one, so the second is the extra. The middle
    // of its dots is (511.5, 383.5), the centre of the camera's 1024 by 768 field.
    Replay({"", R::Line(At(0.1), R::Data(0, std::array{glm::ivec2(411, 383), glm::ivec2(612, 384)}))});
    StepSeconds(1.0);
    quilby::WiimoteParams& extra = Remote(1);
    engine::RectTransform* cursor = extra.cursor.Get();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(cursor, quilby::InputController::_instance->MainCursor());
    EXPECT_EQ(cursor->GetNode()->Parent()->Children().front().get(), cursor->GetNode()) << "drawn behind";
    EXPECT_EQ(cursor->GetNode()->Find<engine::Text>("Text")->GetText(), "2");
    EXPECT_EQ(cursor->GetNode()->Find<engine::Image>("Color")->Color(),
              quilby::InputController::GetCursorColor(1));
    const glm::vec3 centre = quilby::CameraController::GetWorldPosition(engine::Screen::Size() * 0.5f);
    EXPECT_NEAR(cursor->WorldPosition().x, centre.x, 1);
    EXPECT_NEAR(cursor->WorldPosition().y, centre.y, 1);
    EXPECT_NEAR(cursor->LocalEulerAngles().z, 0, 1) << "a level bar keeps it upright";
}

TEST_F(WiimoteReplayTest, BrokenReportsAreSkippedWithALogLineAndTheRemoteKeepsWorking) {
    engine::LogCapture log;
    const std::string valid = R::Line(At(0.3), R::Data(B::kDown));
    Replay({"hello there\n" + std::to_string(At(0.1)) + " 3z 00\n" + R::Line(At(0.1), {0x37, 0x00, 0x00}) +
            R::Line(At(0.15), {0x55, 0x01, 0x02}) + std::to_string(At(0.2)) + "\n" + valid});
    EXPECT_TRUE(log.Contains("remote0.txt:1: skipped"));
    EXPECT_TRUE(log.Contains("remote0.txt:2: skipped"));
    EXPECT_TRUE(log.Contains("remote0.txt:5: skipped"));
    StepSeconds(0.25);
    EXPECT_TRUE(log.Contains("input report 0x37 of 3 bytes is shorter than 22, skipped"));
    EXPECT_TRUE(log.Contains("unknown input report 0x55, skipped"));
    const glm::ivec2 before = Pointer();
    StepSeconds(0.2);
    EXPECT_GT(Pointer().x, before.x) << "the valid report after them still moves the pointer";
}

}  // namespace

namespace {

// A device that gives its reports, one frame each, and then goes away, as a remote that drops out does
// (this machine has no Wii Remote to switch off).
class VanishingDevice_FakeHid final : public engine::HidDevice {
public:
    explicit VanishingDevice_FakeHid(std::vector<R::Bytes> reports) : reports_(std::move(reports)) {}
    // Gives at most one report per frame: 0 means nothing more for now, -1 means the device is
    // gone. With a single report, the first call returns it, further calls in that frame return 0,
    // and the first call in the next frame returns -1.
    int Read(std::span<std::uint8_t> buffer) override {
        if (pendingThisFrame_ == engine::Time::frameCount()) return 0;
        if (next_ >= reports_.size()) return -1;
        pendingThisFrame_ = engine::Time::frameCount();
        const R::Bytes& report = reports_[next_++];
        std::copy(report.begin(), report.end(), buffer.begin());
        return static_cast<int>(report.size());
    }
    bool Write(std::span<const std::uint8_t>) override { return true; }
    const std::string& Path() const override { return path_; }
    const std::string& Serial() const override { return path_; }

private:
    std::vector<R::Bytes> reports_;
    size_t next_ = 0;
    std::int64_t pendingThisFrame_ = -1;
    std::string path_ = "fake";
};

TEST_F(WiimoteReplayTest, ARemoteThatGoesAwayHoldingALetsGoOfTheButtonAndIsNoLongerTheMainRemote_FakeHid) {
    Replay({});
    engine::LogCapture log;
    Controller().AddRemote(
        std::make_unique<VanishingDevice_FakeHid>(std::vector<R::Bytes>{R::Data(B::kA | B::kDown)}),
        "a remote about to go");
    ASSERT_EQ(Controller().wiimoteData.size(), 1u);
    // The first frame reads the report and the second finds the device gone. The button is still
    // down then and comes up one frame later.
    Step(2);
    EXPECT_TRUE(engine::Input::GetMouseButton(engine::MouseButton::Left)) << "A pressed the left button";
    EXPECT_TRUE(log.Contains("Wii Remote 0 is gone"));
    EXPECT_FALSE(Remote(0).IsMain());
    Step();
    EXPECT_FALSE(engine::Input::GetMouseButton(engine::MouseButton::Left)) << "and it did not stay down";
    // The report also held down on the pad, which would go on moving the pointer if the last state
    // were kept.
    const glm::ivec2 still = Pointer();
    Step(3);
    EXPECT_EQ(Pointer(), still);
    EXPECT_EQ(Controller().wiimoteData.size(), 1u) << "it keeps its place for when it is found again";
}

}  // namespace
