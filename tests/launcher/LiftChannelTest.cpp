/*
 * Drives the lifting, carrying and dropping of channels on a simulated home screen, with injected
 * input stepped frame by frame. Place writes a channel's file and hands the channel to
 * ChannelController; Lift, CarryTo and Release then play the mouse, and results are read from the
 * grid's nodes, the Channel object and the saved JSON. The order matters, because CarryTo starts
 * from the image that a lift creates. A page has eight cells numbered x + 2 * y, and a free cell
 * is a node with an EmptyAppHandler. Fades and page turns run over time, so the tests step past
 * their end before comparing final values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "channels/SaveManager.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"

namespace {

using engine::MouseButton;
using engine::Node;
using quilby::AppController;
using quilby::AppHandler;
using quilby::Channel;
using quilby::ChannelController;
using quilby::EmptyAppHandler;

// The home screen with channels placed as storage places them, each with its file written, lifted with
// both mouse buttons as on a desktop.
class LiftChannelTest : public testsupport::GridHomeScreen {
protected:
    LiftChannelTest() { StartHome(); }

    // Saves the file before the channel is moved into SetupChannel, because the unique_ptr is
    // empty afterwards; the tests keep only the returned raw pointer. A channel whose page does
    // not exist still comes back non-null but with an empty appHandler, so callers check the two
    // separately.
    Channel* Place(const std::string& label, int grid, int x, int y) {
        auto channel =
            std::make_unique<Channel>(std::make_shared<quilby::AppInfo>(label, "com.test." + label));
        channel->gridNumber = grid;
        channel->xPosition = x;
        channel->yPosition = y;
        channel->CreateID();
        EXPECT_TRUE(channel->Save());
        Channel* placed = ChannelController::SetupChannel(std::move(channel));
        Step();
        return placed;
    }
    static std::filesystem::path FileOf(const Channel& channel) {
        return quilby::SaveManager::SAVE_FOLDER_CHANNELS / channel.GetFileName();
    }
    static nlohmann::json ReadFile(const std::filesystem::path& path) {
        // With exceptions turned off, a missing or malformed file gives a discarded value instead
        // of throwing here. Calling value() on that throws, since it is not an object, so an
        // unreadable file cannot pass for one with the expected cell.
        return nlohmann::json::parse(engine::ReadWholeFile(path).value_or(""), nullptr, false);
    }
    static glm::vec2 CellOf(int grid, int x, int y) {
        // Children are laid out row by row, two to a row: cell (1, 2) is child 1 + 2 * 2 = 5.
        return CentreOf(Grid().GridContent(grid)->Child(x + 2 * y));
    }

    // The pointer is moved onto the tile before either button goes down, and both buttons must be
    // held for a lift. The two frames afterwards let the press be handled before a test looks at
    // the lift.
    void Lift(glm::vec2 at) {
        MoveMouse(at);
        PressMouse(at, MouseButton::Left);
        PressMouse(at, MouseButton::Right);
        Step(2);
    }
    // Moves in a straight line from the centre of the lifted image, one step per frame, so
    // hovering and the arrow and delete areas are seen on the way as in a real drag. Fewer frames
    // mean less time passes before arrival.
    void CarryTo(glm::vec2 to, int frames = 6) {
        glm::vec2 from = CentreOf(Grid().Lift().LiftingImage());
        // Counting from 1 to frames makes the last fraction exactly 1, so the pointer ends on the
        // target itself: with 6 frames it covers 1/6, 2/6 and so on up to 6/6.
        for (int i = 1; i <= frames; ++i) {
            MoveMouse(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
            Step();
        }
    }
    void Release(glm::vec2 at) {
        ReleaseMouse(at, MouseButton::Left);
        ReleaseMouse(at, MouseButton::Right);
        Step(2);
    }
    static glm::vec2 DeleteArea() { return CentreOf(Grid().Lift().DeleteButtonImage()); }
    static float DeleteAlpha() {
        return Grid().Lift().DeleteButtonImage()->GetComponent<engine::CanvasGroup>()->Alpha();
    }
    static float CoverAlpha(const Channel& channel) { return channel.appHandler->Cover()->Color().a; }
};

// Follows one lift that ends nowhere: the tile is swapped for an empty one, the delete area and
// the other channel's cover fade in, and the drop undoes it all. The channel's position must come
// out unchanged.
TEST_F(LiftChannelTest, ALiftedChannelDroppedOutsideAnyTileGoesBackToItsCell) {
    Channel* channel = Place("Mail", 0, 1, 1);
    Channel* other = Place("Maps", 0, 0, 0);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(other, nullptr);
    Lift(CellOf(0, 1, 1));
    ASSERT_TRUE(AppController::IsLiftingChannel());
    EXPECT_EQ(Grid().Lift().CurrentLiftingChannel(), channel);
    // Cell (1, 1) is child 1 + 2 * 1 = 3. The empty tile takes this index instead of being added
    // at the end, so the count stays 8 and the other cells keep their numbers.
    Node* cell = Grid().GridContent(0)->Child(3);
    EXPECT_NE(cell->GetComponent<EmptyAppHandler>(), nullptr) << "an empty tile holds the cell meanwhile";
    EXPECT_EQ(Grid().GridContent(0)->ChildCount(), 8);
    Node* image = Grid().Lift().LiftingImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Parent(), MainView());
    EXPECT_EQ(image->SiblingIndex(), MainView()->ChildCount() - 3) << "the last two stay above it";
    StepSeconds(0.35);
    EXPECT_FLOAT_EQ(DeleteAlpha(), 1);
    EXPECT_FLOAT_EQ(CoverAlpha(*other), ChannelController::kCoverAlpha);

    // Child 2 is cell (0, 1); 210 units off its centre the pointer is clear of the tile, so the
    // drop finds no cell to take.
    glm::vec2 gap = CentreOf(Grid().GridContent(0)->Child(2)) + glm::vec2(0, -210);
    CarryTo(gap);
    Release(gap);
    EXPECT_FALSE(AppController::IsLiftingChannel());
    ASSERT_NE(channel->appHandler.Get(), nullptr);
    EXPECT_EQ(channel->appHandler->GetNode()->SiblingIndex(), 3) << "back on its own cell";
    EXPECT_EQ(channel->xPosition, 1);
    EXPECT_EQ(channel->yPosition, 1);
    EXPECT_EQ(Grid().EmptyChannels(0).size(), 6u);
    StepSeconds(0.35);
    EXPECT_EQ(Grid().Lift().LiftingImage(), nullptr);
    EXPECT_FLOAT_EQ(DeleteAlpha(), 0);
    EXPECT_FLOAT_EQ(CoverAlpha(*other), 0);
}

TEST_F(LiftChannelTest, AChannelDroppedOnAnEmptyTileTakesThatCellAndItsFileSaysSo) {
    Channel* channel = Place("Camera", 0, 0, 0);
    ASSERT_NE(channel, nullptr);
    Lift(CellOf(0, 0, 0));
    glm::vec2 target = CellOf(0, 1, 2);
    CarryTo(target);
    // The hover has to be read before the release, because the drop puts the channel into this
    // very cell, child 1 + 2 * 2 = 5.
    EmptyAppHandler* under = Grid().GridContent(0)->Child(5)->GetComponent<EmptyAppHandler>();
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->IsBeingHovered()) << "the tile under the channel lights";
    Release(target);

    EXPECT_EQ(channel->gridNumber, 0);
    EXPECT_EQ(channel->xPosition, 1);
    EXPECT_EQ(channel->yPosition, 2);
    ASSERT_NE(channel->appHandler.Get(), nullptr);
    EXPECT_EQ(channel->appHandler->GetNode()->SiblingIndex(), 5);
    EXPECT_NE(Grid().GridContent(0)->Child(0)->GetComponent<EmptyAppHandler>(), nullptr)
        << "its old cell is free";
    // Reading the file back proves that the drop saved the channel and did not just change it in
    // memory. The default of -1 is no valid position, so a missing key fails the check.
    nlohmann::json saved = ReadFile(FileOf(*channel));
    EXPECT_EQ(saved.value("xPosition", -1), 1);
    EXPECT_EQ(saved.value("yPosition", -1), 2);
}

// Fills the page first, so there is no empty tile to fall back on while the channel is lifted; the
// cell must still become free after the delete.
TEST_F(LiftChannelTest, AChannelDroppedOnTheDeleteAreaIsDeletedEvenFromAFullPage) {
    Channel* doomed = nullptr;
    for (int cell = 0; cell < AppController::maxAppsPerScreen(); ++cell) {
        // The inverse of x + 2 * y: cell 2 gives x = 2 % 2 = 0 and y = 2 / 2 = 1, which is why the
        // lift and the search below use (0, 1).
        Channel* placed = Place("App" + std::to_string(cell), 0, cell % 2, cell / 2);
        if (cell == 2) doomed = placed;
    }
    ASSERT_NE(doomed, nullptr);
    ASSERT_TRUE(Grid().EmptyChannels(0).empty());
    // The path is copied while the channel still exists. After the drop the channel is deleted, so
    // doomed is not read again and only this copy and the cell numbers are used.
    const std::filesystem::path file = FileOf(*doomed);
    ASSERT_TRUE(std::filesystem::exists(file));

    Lift(CellOf(0, 0, 1));
    CarryTo(DeleteArea());
    EXPECT_TRUE(Grid().Lift().IsOverDelete());
    // Lets the delete button finish growing to 1.75 times its size; the check after the release
    // expects it back at 1.
    StepSeconds(0.3);
    EXPECT_NEAR(engine::RectTransform::Of(Grid().Lift().DeleteButtonImage())->LocalScale().x, 1.75f, 1e-3f);
    Release(DeleteArea());

    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ChannelController::FindChannel(0, 0, 1), nullptr);
    EXPECT_EQ(ChannelController::LoadedChannels().size(), 7u);
    EXPECT_NE(Grid().GridContent(0)->Child(2)->GetComponent<EmptyAppHandler>(), nullptr);
    StepSeconds(0.35);
    EXPECT_NEAR(engine::RectTransform::Of(Grid().Lift().DeleteButtonImage())->LocalScale().x, 1, 1e-3f);
    EXPECT_FALSE(Grid().Lift().IsOverDelete());
}

// Resting on the right arrow: a turn after a second there, then one half a second after each half-second
// turn ends, until the last page; the channel then lands on the page it was carried to.
TEST_F(LiftChannelTest, AChannelHeldOnTheRightArrowTurnsPagesUntilTheLastAndLandsThere) {
    Channel* channel = Place("Music", 0, 0, 0);
    ASSERT_NE(channel, nullptr);
    StepSeconds(0.6);  // the right arrow slides in
    Lift(CellOf(0, 0, 0));
    auto* arrow = Arrow("RightArrow");
    // Only two frames, so the pointer reaches the arrow on the second and the wait there starts
    // almost together with the elapsed count below.
    CarryTo(CentreOf(arrow->ChannelHitbox()->GetNode()), 2);
    ASSERT_TRUE(Grid().Lift().IsOverArrow());

    struct Check {
        double at;
        int page;
    };
    double elapsed = 0;
    // The checks sit 0.1 s either side of each expected turn. The first comes at 1.0 s and runs to
    // 1.5; half a second later, at 2.0, comes the second, and at 3.0 the third. The check at 5.0
    // shows that page 3 is the last.
    for (Check check : {Check{0.9, 0}, Check{1.1, 1}, Check{1.9, 1}, Check{2.1, 2}, Check{2.9, 2},
                        Check{3.1, 3}, Check{5.0, 3}}) {
        // The times are counted from the arrival on the arrow, so only the difference is stepped:
        // from 0.9 to 1.1 that is 0.2 s.
        StepSeconds(check.at - elapsed);
        elapsed = check.at;
        EXPECT_EQ(Grid().CurrentGrid(), check.page) << "after " << check.at << " s on the arrow";
    }
    EXPECT_TRUE(arrow->IsHiding()) << "no page beyond the last";

    // Worked out only now, when page 3 has come to rest on the screen; a point taken before the
    // turns would belong to another place.
    glm::vec2 target = CellOf(3, 1, 3);
    CarryTo(target);
    Release(target);
    EXPECT_EQ(channel->gridNumber, 3);
    EXPECT_EQ(channel->xPosition, 1);
    EXPECT_EQ(channel->yPosition, 3);
    EXPECT_EQ(ReadFile(FileOf(*channel)).value("gridNumber", -1), 3);
}

// The channel list may let a lifted channel go (the settings delete channels): the lift ends at once, lays
// nothing down and saves nothing, and the next lift works.
TEST_F(LiftChannelTest, AChannelDeletedWhileLiftedEndsTheLiftAndStaysDeleted) {
    engine::LogCapture log;
    Channel* doomed = Place("Radio", 0, 1, 0);
    Channel* other = Place("Notes", 0, 0, 0);
    ASSERT_NE(doomed, nullptr);
    ASSERT_NE(other, nullptr);
    // Taken before the deletion, since doomed must not be read once DeleteChannel has let the
    // channel go.
    const std::filesystem::path file = FileOf(*doomed);
    Lift(CellOf(0, 1, 0));
    ASSERT_TRUE(AppController::IsLiftingChannel());
    StepSeconds(0.35);

    ChannelController::DeleteChannel(*doomed);
    EXPECT_FALSE(AppController::IsLiftingChannel());
    EXPECT_EQ(Grid().Lift().CurrentLiftingChannel(), nullptr);
    // The pointer still moves and both buttons still go up after the lift has ended, which is what
    // a user's hand would do. Cell (1, 2), child 5, must stay empty.
    CarryTo(CellOf(0, 1, 2));
    Release(CellOf(0, 1, 2));
    StepSeconds(0.35);
    EXPECT_TRUE(log.Contains("deleted before it was laid down"));
    EXPECT_EQ(Grid().Lift().LiftingImage(), nullptr);
    EXPECT_FLOAT_EQ(DeleteAlpha(), 0);
    EXPECT_FLOAT_EQ(CoverAlpha(*other), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(ChannelController::LoadedChannels().size(), 1u);
    EXPECT_NE(Grid().GridContent(0)->Child(1)->GetComponent<EmptyAppHandler>(), nullptr)
        << "its cell is free";
    EXPECT_NE(Grid().GridContent(0)->Child(5)->GetComponent<EmptyAppHandler>(), nullptr) << "nothing landed";

    Lift(CellOf(0, 0, 0));
    EXPECT_EQ(Grid().Lift().CurrentLiftingChannel(), other) << "the blocker is gone";
}

TEST_F(LiftChannelTest, NoLiftWhilePagesTurnOrAPopupIsUp) {
    Channel* channel = Place("News", 0, 1, 0);
    ASSERT_NE(channel, nullptr);
    struct Case {
        const char* what;
        void (*before)();
        void (*after)();
    };
    // Each case sets one obstacle and then clears it. The page turn needs no clearing, because it
    // ends by itself within the 1.1 s stepped after each case.
    const Case cases[] = {
        {"a page turn", [] { AppController::ChangeGrid(0, true, 1.0f); }, [] {}},
        {"a popup", [] { quilby::PopupController::ShowPopup("popup.welcome"); },
         [] { quilby::PopupController::DestroyCurrentPopup(); }},
        {"a transition", [] { AppController::SetTransitioning(true); },
         [] { AppController::SetTransitioning(false); }},
    };
    for (const Case& c : cases) {
        c.before();
        AppController::LiftChannel(*channel->appHandler);
        EXPECT_FALSE(AppController::IsLiftingChannel()) << c.what;
        c.after();
        StepSeconds(1.1);
    }
    // The same call now succeeds, so the refusals above came from the obstacles and not from the
    // channel.
    AppController::LiftChannel(*channel->appHandler);
    EXPECT_TRUE(AppController::IsLiftingChannel());
}

TEST_F(LiftChannelTest, OneButtonAloneDoesNotLiftAndTheTilesNoLongerLightWhileLifting) {
    Channel* channel = Place("Clock", 0, 0, 1);
    Channel* other = Place("Notes", 0, 1, 1);
    ASSERT_NE(channel, nullptr);
    glm::vec2 at = CellOf(0, 0, 1);
    MoveMouse(at);
    PressMouse(at, MouseButton::Right);
    Step(3);
    EXPECT_FALSE(AppController::IsLiftingChannel());
    ReleaseMouse(at, MouseButton::Right);
    Step();

    Lift(at);
    ASSERT_TRUE(AppController::IsLiftingChannel());
    // Entering the tile by a direct call shows that the handler itself refuses to light during a
    // lift, wherever the pointer happens to be.
    other->appHandler->MouseEnter();
    EXPECT_FALSE(other->appHandler->IsBeingHovered());
}

TEST_F(LiftChannelTest, ATapWithASecondFingerDownDoesNotOpenTheChannel) {
    Channel* channel = Place("Maps", 0, 1, 0);
    ASSERT_NE(channel, nullptr);
    // Two fingers come first, because one finger opens the channel and the comparison with
    // CurrentChannel would then be true for the wrong reason. Finger 0 rests at x 100 and finger 1
    // at x 150.
    for (int fingers : {2, 1}) {
        for (int id = 0; id < fingers; ++id)
            engine::Input::InjectTouch(id, engine::Touch::Phase::Began, At(100.0f + 50.0f * id, 100));
        Step();
        channel->appHandler->ClickedChannel();
        StepSeconds(0.15);
        EXPECT_EQ(ChannelController::CurrentChannel() == channel, fingers == 1) << fingers << " fingers";
        for (int id = 0; id < fingers; ++id)
            engine::Input::InjectTouch(id, engine::Touch::Phase::Ended, At(100.0f + 50.0f * id, 100));
        Step();
    }
}

// Page 9 does not exist, so the channel gets no tile, yet it stays listed and its file is kept.
// The next channel must be placed as usual, so one failure does not stop the rest.
TEST_F(LiftChannelTest, AChannelOnAPageThatNoLongerExistsKeepsItsFileAndTheRestIsPlaced) {
    engine::LogCapture log;
    Channel* lost = Place("Faraway", 9, 0, 0);
    Channel* kept = Place("Nearby", 1, 0, 0);
    ASSERT_NE(lost, nullptr) << "the channel list keeps it";
    EXPECT_TRUE(log.Contains("there is no page for Faraway"));
    EXPECT_EQ(lost->appHandler.Get(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(FileOf(*lost)));
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->appHandler.Get(), nullptr);
}

}  // namespace
