/*
 * Checks the paged grid of tiles on the home screen: how pages are built, added, removed and
 * turned, how the arrows follow the current page, and how channels take cells from empty tiles.
 * Most actions go through AppController's static methods, and the results are read back from the
 * grid, its tiles and the scene nodes. A tile's place among its siblings stands for its cell, x +
 * 2 * y in the two-column grid, and many expectations rest on that rule. Node counts are mostly
 * read after a Step, since a removed tile stays in the scene until the next frame. Derived
 * fixtures change the screen's shape or the page count, or supply channels.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"
#include "support/SimulatedPhoneScope.h"

namespace {

using engine::Node;
using quilby::AppController;
using quilby::AppHandler;
using quilby::ArrowController;
using quilby::Channel;
using quilby::EmptyAppHandler;

class HomeGridTest : public testsupport::GridHomeScreen {
protected:
    // StartHome runs in the constructor, so each test body begins on the home screen. The default
    // 270 x 480 pixels stand for 1080 x 1920 design units, which gives four rows of two tiles.
    explicit HomeGridTest(int width = 270, int height = 480, int pages = 4)
        : GridHomeScreen(width, height, pages) {
        StartHome();
    }

    // The count goes through the stored preference, so it has to be written before RefreshGrids
    // brings the pages in line with it.
    static void SetPages(int pages) {
        engine::Prefs::SetInt(AppController::kNumberOfPagesKey, pages);
        AppController::RefreshGrids();
    }
    // Shown and Hidden are not opposites. An arrow that is hiding while its node is still active
    // is neither, which is why the tests wait half a second before they ask.
    static bool Shown(const ArrowController* arrow) {
        return !arrow->IsHiding() && arrow->GetNode()->ActiveSelf();
    }
    static bool Hidden(const ArrowController* arrow) {
        return arrow->IsHiding() && !arrow->GetNode()->ActiveSelf();
    }
};

TEST_F(HomeGridTest, TheSceneBuildsFourPagesOfEmptyTilesAndShowsTheFirst) {
    ASSERT_TRUE(built);
    ASSERT_NE(AppController::_instance, nullptr);
    EXPECT_EQ(Grid().GridCount(), 4);
    EXPECT_EQ(Grid().CurrentGrid(), 0);
    for (int g = 0; g < 4; ++g) {
        ASSERT_NE(Grid().GridContent(g), nullptr);
        EXPECT_EQ(Grid().GridContent(g)->ChildCount(), 8) << "page " << g;
        ASSERT_EQ(Grid().EmptyChannels(g).size(), 8u);
        for (int k = 0; k < 8; ++k) {
            const EmptyAppHandler* tile = Grid().EmptyChannels(g)[static_cast<std::size_t>(k)].Get();
            // Cells run row by row: the tile at x = 1, y = 2 is child 1 + 2 * 2 = 5.
            EXPECT_EQ(tile->GetNode()->SiblingIndex(), tile->xPosition + 2 * tile->yPosition);
            EXPECT_EQ(tile->gridNumber, g);
        }
    }
    EXPECT_FLOAT_EQ(Grid().Scroll()->HorizontalNormalizedPosition(), 0);
}

TEST_F(HomeGridTest, PagesLoweredFromSixToTwoKeepTheFirstTwoAndRaisingAddsFilledPages) {
    SetPages(6);
    Step();
    ASSERT_EQ(Grid().GridCount(), 6);
    // The node pointers and tile lists are kept to prove that the first two pages survive as the
    // same objects and are not rebuilt with equal contents.
    Node* first = Grid().Grid(0);
    Node* second = Grid().Grid(1);
    auto firstTiles = Grid().EmptyChannels(0);
    auto secondTiles = Grid().EmptyChannels(1);

    SetPages(2);
    Step();
    ASSERT_EQ(Grid().GridCount(), 2);
    EXPECT_EQ(Grid().Grid(0), first);
    EXPECT_EQ(Grid().Grid(1), second);
    EXPECT_EQ(Grid().EmptyChannels(0), firstTiles) << "the kept pages keep their own tiles";
    EXPECT_EQ(Grid().EmptyChannels(1), secondTiles);
    // Asking for a page past the last gives an empty list.
    EXPECT_TRUE(Grid().EmptyChannels(2).empty());
    EXPECT_EQ(first->Parent()->ChildCount(), 2) << "the removed pages are gone from the row";
    EXPECT_EQ(Grid().GridContent(0)->ChildCount(), 8) << "no tiles were added to a full page";

    SetPages(5);
    Step();
    ASSERT_EQ(Grid().GridCount(), 5);
    EXPECT_EQ(Grid().EmptyChannels(0), firstTiles);
    for (int g = 2; g < 5; ++g) {
        EXPECT_EQ(Grid().GridContent(g)->ChildCount(), 8) << "page " << g;
        EXPECT_EQ(Grid().EmptyChannels(g).size(), 8u) << "page " << g;
    }
    EXPECT_EQ(Grid().CurrentGrid(), 0);
}

TEST_F(HomeGridTest, APageChangeToTheShownPageOrPastTheLastDoesNothingUnlessForced) {
    struct Case {
        int grid;
        bool force;
        bool changes;
    };
    // With four pages the valid indices are 0 to 3. Page 0 is already shown, 4 lies just past the
    // end and -1 before the start, so only the forced change to page 0 may start a turn.
    for (Case c :
         {Case{0, false, false}, Case{4, false, false}, Case{-1, false, false}, Case{0, true, true}}) {
        AppController::ChangeGrid(c.grid, c.force, 0.5f);
        EXPECT_EQ(Grid().IsChangingGrid(), c.changes) << "page " << c.grid << (c.force ? " forced" : "");
        EXPECT_EQ(Grid().CurrentGrid(), 0);
        // The forced change takes 0.5 s and has to be over before the next case asks whether a
        // turn is running.
        StepSeconds(0.6);
    }
}

TEST_F(HomeGridTest, APageChangeScrollsOverItsDurationAndThenSetsTheArrows) {
    StepSeconds(0.5);
    ArrowController* left = Arrow("LeftArrow");
    ArrowController* right = Arrow("RightArrow");
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(Hidden(left));
    EXPECT_TRUE(Shown(right));

    AppController::ChangeGrid(3, false, 0.5f);
    EXPECT_TRUE(AppController::IsBusy());
    StepSeconds(0.25);
    // Half of the 0.5 s has passed. The wide bounds leave the easing open and rule out only a
    // scroll that has not begun or has already jumped to its end.
    float halfway = Grid().Scroll()->HorizontalNormalizedPosition();
    EXPECT_GT(halfway, 0.05f);
    EXPECT_LT(halfway, 0.95f);
    StepSeconds(0.3);
    EXPECT_FALSE(Grid().IsChangingGrid());
    EXPECT_NEAR(Grid().Scroll()->HorizontalNormalizedPosition(), 1, 1e-4);
    // The arrows are set after the turn, and then need time of their own to slide in or out.
    StepSeconds(0.5);
    EXPECT_TRUE(Shown(left));
    EXPECT_TRUE(Hidden(right)) << "no page follows the last";

    // A duration of 0 moves the scroll within the call, with no frame in between. The position is
    // the page over the last index, here 1 / 3.
    AppController::ChangeGrid(1, false, 0);
    EXPECT_NEAR(Grid().Scroll()->HorizontalNormalizedPosition(), 1.0f / 3, 1e-4) << "at once";
    StepSeconds(0.5);
    EXPECT_TRUE(Shown(left));
    EXPECT_TRUE(Shown(right));
}

TEST_F(HomeGridTest, TheArrowsTurnOnePageAndWaitForTheTurnToEnd) {
    StepSeconds(0.5);
    ArrowController* right = Arrow("RightArrow");
    right->ClickedArrow();
    // The current page changes with the click, before the scroll has ended, so a second click that
    // was let through would show at once as page 2.
    EXPECT_EQ(Grid().CurrentGrid(), 1);
    right->ClickedArrow();
    EXPECT_EQ(Grid().CurrentGrid(), 1) << "refused while the page turns";
    StepSeconds(0.55);
    Arrow("LeftArrow")->ClickedArrow();
    EXPECT_EQ(Grid().CurrentGrid(), 0);

    AppController::SetTransitioning(true);
    // The turn started by the left arrow must end first. Otherwise the running turn could refuse
    // the click and the transition flag would go untested.
    StepSeconds(0.55);
    right->ClickedArrow();
    EXPECT_EQ(Grid().CurrentGrid(), 0) << "refused during a screen transition";
    AppController::SetTransitioning(false);
}

TEST_F(HomeGridTest, HidingTheArrowsHidesBothAndShowingBringsBackOnlyThoseWithAPageBeyond) {
    StepSeconds(0.5);
    AppController::HideArrows();
    StepSeconds(0.5);
    EXPECT_TRUE(Hidden(Arrow("LeftArrow")));
    EXPECT_TRUE(Hidden(Arrow("RightArrow")));
    AppController::ShowArrows();
    StepSeconds(0.5);
    // Page 0 has no page before it, so ShowArrows must leave the left arrow hidden.
    EXPECT_TRUE(Hidden(Arrow("LeftArrow")));
    EXPECT_TRUE(Shown(Arrow("RightArrow")));
}

class SinglePageTest : public HomeGridTest {
protected:
    // A lone page is both first and last, so neither arrow has anywhere to lead.
    SinglePageTest() : HomeGridTest(270, 480, 1) {}
};

TEST_F(SinglePageTest, OnePageHidesBothArrows) {
    StepSeconds(0.5);
    EXPECT_EQ(Grid().GridCount(), 1);
    EXPECT_TRUE(Hidden(Arrow("LeftArrow")));
    EXPECT_TRUE(Hidden(Arrow("RightArrow")));
    AppController::ShowArrows();
    StepSeconds(0.5);
    EXPECT_TRUE(Hidden(Arrow("RightArrow")));
    // Page over last index would be 0 / 0 here, so the position has to come out as a plain 0.
    EXPECT_FLOAT_EQ(Grid().Scroll()->HorizontalNormalizedPosition(), 0);
}

TEST_F(HomeGridTest, EmptyTilesAreRemovedAndPutBackByCell) {
    Node* grid = Grid().GridContent(1);
    Node* third = grid->Child(2);
    // The arguments are page, x and y. Cell x = 0, y = 1 is child 0 + 2 * 1 = 2, the node held in
    // third.
    AppController::DestroyEmptyChannel(1, 0, 1);
    EXPECT_EQ(grid->Child(7), third) << "moved to the end until it goes";
    // The list drops the tile at once, while its node stays in the scene until the next frame.
    EXPECT_EQ(Grid().EmptyChannels(1).size(), 7u);
    Step();
    EXPECT_EQ(grid->ChildCount(), 7);

    AppController::SpawnEmptyChannel(1, 0, 1);
    Step();
    ASSERT_EQ(grid->ChildCount(), 8);
    // The new tile returns to its cell's place among the children, not to the end.
    const EmptyAppHandler* back = grid->Child(2)->GetComponent<EmptyAppHandler>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->xPosition, 0);
    EXPECT_EQ(back->yPosition, 1);
    // The list, unlike the children, takes the new tile at its end. Its order therefore stops
    // matching the cells once a tile has been put back.
    EXPECT_EQ(Grid().EmptyChannels(1).back().Get(), back);

    engine::LogCapture log;
    AppController::SpawnEmptyChannel(9, 0, 0);
    EXPECT_TRUE(log.Contains("there is no page 9"));
}

TEST_F(HomeGridTest, AnEmptyTileCyclesItsScreenAndRollsItsScanLines) {
    EmptyAppHandler* tile = Grid().EmptyChannels(0)[0].Get();
    ASSERT_EQ(tile->FrameCount(), 4);
    auto* screen = tile->GetNode()->Find<engine::Image>("Mask/Screen");
    int start = tile->CurrentTexture();
    float startLines = tile->Lines()->UvRect().y;
    std::vector<const void*> shown;
    Step();  // the tile's routines started a frame before this test did
    for (int step = 1; step <= 4; ++step) {
        StepSeconds(0.2);
        // The index wraps after the fourth frame: starting from 2, the steps give 3, 0, 1 and 2.
        EXPECT_EQ(tile->CurrentTexture(), (start + step) % 4) << "after " << step << " steps";
        shown.push_back(screen->GetTexture().get());
    }
    // The index alone could advance without the picture changing, so the textures drawn are
    // compared as well.
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_GT(tile->Lines()->UvRect().y, startLines);

    tile->StopAnimations();
    int stopped = tile->CurrentTexture();
    // At one frame every 0.2 s, an animation still running would have moved on at least twice in
    // this time.
    StepSeconds(0.5);
    EXPECT_EQ(tile->CurrentTexture(), stopped);
}

TEST_F(HomeGridTest, AnEmptyTilesBorderShowsAtOnceAndFadesWhenThePageIsLeft) {
    EmptyAppHandler* tile = Grid().EmptyChannels(0)[3].Get();
    engine::CanvasGroup* border = tile->BlueBorder();
    ASSERT_NE(border, nullptr);
    // Hiding comes first, so that ShowBlueBorder has a fade to stop and must bring the alpha
    // straight back to 1.
    tile->HideBlueBorder();
    StepSeconds(0.3);
    tile->ShowBlueBorder();
    // No pointer rests on the tile, so the flag is set by hand to give the page change something
    // to clear.
    tile->SetBeingHovered(true);
    EXPECT_FALSE(tile->IsBorderFading()) << "showing stops the fade";
    EXPECT_FLOAT_EQ(border->Alpha(), 1);
    EXPECT_EQ(border->GetNode()->SiblingIndex(), 0) << "under the tile's parts";

    AppController::ChangeGrid(1, false, 0.5f);
    EXPECT_FALSE(tile->IsBeingHovered());
    EXPECT_TRUE(tile->IsBorderFading());
    // For the fade the border moves from the first child to the last, which puts it over the
    // tile's other parts.
    EXPECT_EQ(border->GetNode()->SiblingIndex(), tile->GetNode()->ChildCount() - 1);
    StepSeconds(1.1);
    EXPECT_FLOAT_EQ(border->Alpha(), 0);
    EXPECT_FALSE(tile->IsBorderFading());
}

// Channels as the channel list keeps them, for the tiles to draw.
class ChannelTileTest : public HomeGridTest {
protected:
    // Builds a channel for one cell and keeps it in the fixture, outside ChannelController, so a
    // test can hand it to InsertChannel by itself. The cell is not checked, which lets tests ask
    // for places the grid does not have.
    Channel& MakeChannel(const std::string& label, int grid, int x, int y) {
        auto channel =
            std::make_unique<Channel>(std::make_shared<quilby::AppInfo>(label, "com.test." + label));
        channel->gridNumber = grid;
        channel->xPosition = x;
        channel->yPosition = y;
        channels.push_back(std::move(channel));
        return *channels.back();
    }

    // Held by pointer because the tiles and the returned references refer to the channels: when
    // the vector grows, only the pointers move and the channels stay where they are.
    std::vector<std::unique_ptr<Channel>> channels;
};

TEST_F(ChannelTileTest, AChannelTakesItsCellFromTheEmptyTileThere) {
    Channel& channel = MakeChannel("Weather", 1, 1, 2);
    AppHandler* tile = AppController::InsertChannel(channel);
    ASSERT_NE(tile, nullptr);
    Step();
    Node* grid = Grid().GridContent(1);
    EXPECT_EQ(grid->ChildCount(), 8);
    // Cell x = 1, y = 2 is child 1 + 2 * 2 = 5. The empty tile there has gone, so the page still
    // has eight children.
    EXPECT_EQ(tile->GetNode()->SiblingIndex(), 5);
    EXPECT_EQ(tile->GetChannel(), &channel);
    EXPECT_EQ(Grid().EmptyChannels(1).size(), 7u);
    for (const auto& empty : Grid().EmptyChannels(1)) EXPECT_NE(empty->GetNode()->SiblingIndex(), 5);
    EXPECT_FALSE(tile->NameTag()->ActiveSelf()) << "made with its tag hidden";
}

TEST_F(ChannelTileTest, AChannelOnAMissingPageGetsNoTile) {
    engine::LogCapture log;
    // The pages end at index 3, so page 7 gives a null tile and a log line, and the channel is not
    // put on another page instead.
    EXPECT_EQ(AppController::InsertChannel(MakeChannel("Far", 7, 0, 0)), nullptr);
    EXPECT_TRUE(log.Contains("there is no page for Far"));
    Step();
    EXPECT_EQ(Grid().GridContent(0)->ChildCount(), 8);
}

// Saved on a taller screen, in reverse order, or in a column this grid does not have: each goes after
// the page's last tile, in the order placed, and no tile of this screen gives way.
TEST_F(ChannelTileTest, ChannelsBeyondThisScreensCellsFollowThePagesLastTile) {
    AppHandler* right = AppController::InsertChannel(MakeChannel("Right", 2, 1, 4));
    AppHandler* left = AppController::InsertChannel(MakeChannel("Left", 2, 0, 4));
    // Column 3 in row 0 would compute to child 3, the cell of x = 1, y = 1. The column has to be
    // checked by itself, or this channel would push out a tile that has nothing to do with it.
    AppHandler* odd = AppController::InsertChannel(MakeChannel("Odd", 2, 3, 0));
    AppHandler* above = AppController::InsertChannel(MakeChannel("Above", 2, 0, -1));
    ASSERT_TRUE(right && left && odd && above);
    Step();
    // Eight empty tiles stay, and the four channels follow them.
    EXPECT_EQ(Grid().GridContent(2)->ChildCount(), 12);
    EXPECT_EQ(Grid().EmptyChannels(2).size(), 8u);
    for (int index = 0; index < 8; ++index)
        EXPECT_NE(Grid().GridContent(2)->Child(index)->GetComponent<EmptyAppHandler>(), nullptr) << index;
}

TEST_F(ChannelTileTest, AChannelInARowBeyondThisScreensRowsGoesAfterThePagesLastTile) {
    AppHandler* tile = AppController::InsertChannel(MakeChannel("Tall", 2, 0, 4));
    ASSERT_NE(tile, nullptr);
    Step();
    EXPECT_EQ(Grid().GridContent(2)->ChildCount(), 9);
    // The rows end at y = 3 and the last cell is child 7, so a channel at y = 4 lands on 8.
    EXPECT_EQ(tile->GetNode()->SiblingIndex(), 8);
    EXPECT_EQ(Grid().EmptyChannels(2).size(), 8u) << "no empty tile gave way";
}

TEST_F(ChannelTileTest, ALabelOfThirtyCharactersShowsWholeAndALongerOneIsCut) {
    const std::string thirty = "Thirty characters of app name!";
    ASSERT_EQ(thirty.size(), 30u);
    struct Case {
        std::string label;
        std::string shown;
    };
    // The limit counts characters, and the dots come on top of it. The last label has 31
    // characters, but its two accented letters take two bytes each in UTF-8, so a cut after 30
    // bytes would split the first of them.
    for (const Case& c : {Case{thirty, thirty}, Case{thirty + "?", thirty + "..."}, Case{"Mail", "Mail"},
                          Case{std::string(29, 'a') + "\u00f1\u00f1", std::string(29, 'a') + "\u00f1..."}}) {
        EXPECT_EQ(AppHandler::ShortLabel(c.label), c.shown);
    }
    AppHandler* tile = AppController::InsertChannel(MakeChannel(thirty + "?", 0, 0, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->NameTagText()->GetText(), thirty + "...");
    AppHandler* shortTile = AppController::InsertChannel(MakeChannel("Mail", 0, 1, 0));
    EXPECT_LT(shortTile->NameTagMiddle()->SizeDelta().x, tile->NameTagMiddle()->SizeDelta().x)
        << "the tag's middle takes the label's width";
    EXPECT_GT(shortTile->NameTagMiddle()->SizeDelta().x, 0);
}

TEST_F(ChannelTileTest, TheTagShowsOnlyAfterTheTileIsHoveredForFourTenthsOfASecond) {
    AppHandler* tile = AppController::InsertChannel(MakeChannel("Photos", 0, 0, 1));
    ASSERT_NE(tile, nullptr);
    Step();
    tile->MouseEnter();
    EXPECT_TRUE(tile->IsBeingHovered());
    EXPECT_FLOAT_EQ(tile->BlueBorder()->Alpha(), 1);
    StepSeconds(0.3);
    tile->MouseLeave();
    // Together with the first wait this makes 0.6 s, well past the 0.4 s at which the tag was due,
    // so leaving must have cancelled it.
    StepSeconds(0.3);
    EXPECT_FALSE(tile->NameTag()->ActiveSelf()) << "left before the tag was due";

    tile->MouseEnter();
    // The delay starts again with each visit, and the earlier 0.3 s do not count towards it.
    StepSeconds(0.45);
    EXPECT_TRUE(tile->NameTag()->ActiveSelf());
    // The tag needs a moment after it appears to reach full alpha and size.
    StepSeconds(0.15);
    auto* group = tile->NameTag()->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(tile->NameTag())->LocalScale().x, 1);

    tile->MouseLeave();
    EXPECT_TRUE(tile->IsBorderFading());
    StepSeconds(0.15);
    EXPECT_FALSE(tile->NameTag()->ActiveSelf());
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

TEST_F(ChannelTileTest, ALongNameOnATileByThePagesEdgeKeepsItsWholeTagOnThePage) {
    // One character over the limit and all of them wide, so the tag takes 30 letters and the dots.
    // Columns 0 and 1 put it against the left and the right edge in turn.
    const std::string longName(31, 'W');
    for (int column : {0, 1}) {
        AppHandler* tile = AppController::InsertChannel(MakeChannel(longName, 0, column, 1));
        ASSERT_NE(tile, nullptr);
        Step();
        tile->MouseEnter();
        StepSeconds(0.6);
        ASSERT_TRUE(tile->NameTag()->ActiveSelf());
        const auto pill = engine::RectTransform::Of(tile->NameTag()->Find("Middle/Pill"))->WorldCorners();
        // The tile's parent is the grid's content and the parent of that is the page. Corner 0 is
        // the lower left and corner 2 the upper right.
        const auto page = engine::RectTransform::Of(tile->GetNode()->Parent()->Parent())->WorldCorners();
        EXPECT_GE(pill[0].x, page[0].x) << "column " << column;
        EXPECT_LE(pill[2].x, page[2].x) << "column " << column;
        tile->MouseLeave();
        StepSeconds(0.2);
    }
}

TEST_F(ChannelTileTest, ThePointerLightsTheTileItRestsOnAndLeavingFadesIt) {
    AppHandler* tile = AppController::InsertChannel(MakeChannel("Music", 0, 1, 1));
    ASSERT_NE(tile, nullptr);
    Step();
    MoveMouse(CentreOf(tile->GetNode()));
    Step();
    EXPECT_TRUE(tile->IsBeingHovered());
    EXPECT_FLOAT_EQ(tile->BlueBorder()->Alpha(), 1);
    MoveMouse({540, 40});
    Step();
    EXPECT_FALSE(tile->IsBeingHovered());
    EXPECT_TRUE(tile->IsBorderFading());
}

TEST_F(ChannelTileTest, TheHoldReminderShowsOnceAndOnlyOnAPhone_SimulatedPhone) {
    AppHandler* tile = AppController::InsertChannel(MakeChannel("Chat", 0, 0, 0));
    ASSERT_NE(tile, nullptr);
    Step();
    // Each call has a LogCapture of its own and so counts only the reminders of that hover. It
    // closes the popup and waits, so that nothing stays open for the next call.
    auto hover = [&] {
        engine::LogCapture log;
        tile->MouseEnter();
        StepSeconds(0.45);
        tile->MouseLeave();
        quilby::PopupController::ClosePopup();
        StepSeconds(0.6);
        return log.Count("Showing popup! popup.reminderhold");
    };
    EXPECT_EQ(hover(), 0) << "a desktop has two buttons, not two fingers";
    // The desktop hover must not mark the reminder as seen, or the phone below would not show it.
    EXPECT_EQ(engine::Prefs::GetInt(AppHandler::kHasTriedHoldingKey, 0), 0);

    // The tile was made before the phone was simulated, so the platform has to be asked about at
    // the hover and not when the tile is built.
    testsupport::SimulatedPhoneScope phone;
    EXPECT_EQ(hover(), 1);
    EXPECT_EQ(engine::Prefs::GetInt(AppHandler::kHasTriedHoldingKey, 0), 1);
    EXPECT_EQ(hover(), 0) << "once per installation";
}

// Screen shapes in pixels, a quarter of their real size, and the tiles a page of each holds.
struct Shape {
    int width;
    int height;
    int tiles;
};

class HomeGridShapeTest : public HomeGridTest, public ::testing::WithParamInterface<Shape> {
protected:
    // GetParam is static, so it can be called here although its base class is constructed after
    // HomeGridTest. Two pages are enough to measure the distance between neighbours.
    HomeGridShapeTest() : HomeGridTest(GetParam().width, GetParam().height, 2) {}
};

TEST_P(HomeGridShapeTest, APageHoldsTwoTilesARowAndAsManyRowsAsTheScreenFitsAboveTheClock) {
    EXPECT_EQ(AppController::maxAppsPerScreen(), GetParam().tiles);
    Node* grid = Grid().GridContent(0);
    ASSERT_EQ(grid->ChildCount(), GetParam().tiles);
    // World positions have their origin at the centre of the screen and y grows upwards. At 270 x
    // 480 the bottom is -960, and the clock bar's top comes to -960 + 280 = -680.
    float bottom = -engine::Screen::DesignHeight() / 2;
    float top = -bottom;
    const float clockTop = bottom + 280;
    for (int i = 0; i < grid->ChildCount(); ++i) {
        auto corners = engine::RectTransform::Of(grid->Child(i))->WorldCorners();
        EXPECT_GT(corners[0].y, clockTop) << "tile " << i << " clears the clock bar";
        EXPECT_LT(corners[2].y, top) << "tile " << i << " is on the screen";
        // The first row has no tile above it. From the third tile on, the one above is two
        // children back.
        if (i < 2) continue;
        glm::vec2 above = CentreOf(grid->Child(i - 2));
        EXPECT_NEAR(CentreOf(grid->Child(i)).x, above.x, 0.01f);
        // CentreOf counts y downwards, opposite to the world corners above, so a lower row has the
        // larger value.
        EXPECT_GT(CentreOf(grid->Child(i)).y, above.y) << "rows go down the screen";
    }
    EXPECT_LT(CentreOf(grid->Child(0)).x, CentreOf(grid->Child(1)).x);
    EXPECT_NEAR(CentreOf(grid->Child(0)).y, CentreOf(grid->Child(1)).y, 0.01f);
    EXPECT_NEAR(CentreOf(Grid().Grid(1)).x - CentreOf(Grid().Grid(0)).x, 1080, 0.01f) << "pages side by side";
}

INSTANTIATE_TEST_SUITE_P(Screens, HomeGridShapeTest,
                         ::testing::Values(Shape{270, 480, 8}, Shape{270, 600, 10}, Shape{300, 400, 6},
                                           // Shapes whose rows of full tiles would reach the clock bar.
                                           Shape{216, 270, 6}, Shape{270, 435, 8}),
                         [](const ::testing::TestParamInfo<Shape>& shape) {
                             // Test names in GoogleTest may hold only letters, digits and
                             // underscores, so the sides are joined by an x, as in 270x480.
                             return std::to_string(shape.param.width) + "x" +
                                    std::to_string(shape.param.height);
                         });

}  // namespace

namespace {

// Channels in the channel controller's list, saved where storage keeps them.
class PageCountTest : public HomeGridTest {
protected:
    // Unlike MakeChannel, this hands the channel over to ChannelController, which gives it a tile
    // and stores it. The pointer returned does not own it.
    static Channel* Place(const std::string& label, int grid, int x, int y) {
        auto channel =
            std::make_unique<Channel>(std::make_shared<quilby::AppInfo>(label, "com.test." + label));
        channel->gridNumber = grid;
        channel->xPosition = x;
        channel->yPosition = y;
        return quilby::ChannelController::SetupChannel(std::move(channel));
    }
    // The page stored in the channel's own file.
    int StoredPage(const Channel& channel) const {
        for (const auto& file : std::filesystem::directory_iterator(dataDir / "Channels")) {
            const auto text = engine::ReadWholeFile(file.path());
            // Parsing without exceptions turns an unreadable or empty file into a value that is
            // not an object, and the search passes over it. A result of -1 means that no file has
            // the channel's id or that the file names no page.
            const auto json = nlohmann::json::parse(text.value_or(""), nullptr, false);
            if (json.is_object() && json.value("id", 0LL) == channel.id) return json.value("gridNumber", -1);
        }
        return -1;
    }
};

TEST_F(PageCountTest, FewerPagesMoveTheirChannelsToFreeCellsAndTellOfThoseLeftOnHiddenPages) {
    // Six channels fill rows 0 to 2 of the first page, the last of them at x = 1, y = 2. That
    // leaves two free cells, both in row 3, for the four channels placed next.
    for (int cell = 0; cell < 6; ++cell) Place("Home" + std::to_string(cell), 0, cell % 2, cell / 2);
    Channel* first = Place("First", 2, 1, 0);
    Channel* second = Place("Second", 2, 0, 1);
    Channel* third = Place("Third", 2, 1, 3);
    Channel* fourth = Place("Fourth", 3, 0, 0);
    Step();

    SetPages(1);
    Step();
    // The free cells are filled from left to right in the order of the channels' pages and cells:
    // First gets x = 0 and Second x = 1 in row 3.
    EXPECT_EQ(std::tuple(first->gridNumber, first->xPosition, first->yPosition), std::tuple(0, 0, 3));
    EXPECT_EQ(std::tuple(second->gridNumber, second->xPosition, second->yPosition), std::tuple(0, 1, 3));
    EXPECT_TRUE(first->appHandler && second->appHandler);
    // The move must reach the channel's file as well, or the old page would come back when the
    // channels are next loaded.
    EXPECT_EQ(StoredPage(*first), 0);
    EXPECT_EQ(StoredPage(*second), 0);
    EXPECT_EQ(third->gridNumber, 2) << "no cell left: it keeps its page";
    EXPECT_EQ(fourth->gridNumber, 3);
    // Channels that found no cell stay in the list with their old page number, but have no tile
    // while that page is gone.
    EXPECT_FALSE(third->appHandler || fourth->appHandler);
    ASSERT_TRUE(quilby::PopupController::IsPopupOpen());
    StepSeconds(0.5);
    quilby::PopupController::ClosePopup();
    StepSeconds(0.5);

    SetPages(4);
    Step();
    EXPECT_TRUE(third->appHandler && fourth->appHandler) << "back with their pages";
    EXPECT_EQ(third->gridNumber, 2);
    // Raising the count hides no channel, so there is nothing to tell the user.
    EXPECT_FALSE(quilby::PopupController::IsPopupOpen());
}

}  // namespace

namespace {

TEST_F(HomeGridTest, AWindowResizedTallerShowsMoreRowsAndTheWholeWidth) {
    ASSERT_EQ(Grid().GridContent(0)->ChildCount(), 8);
    // The width stays at 1080 design units, so the height becomes 1080 * 500 / 225 = 2400, and the
    // camera's orthographic size is half of that.
    engine::Screen::SetSize(225, 500);  // a 450 x 1000 window's shape
    Step();
    EXPECT_FLOAT_EQ(quilby::CameraController::GetOrtoSize(), 1200) << "the camera shows 2400 units";
    EXPECT_EQ(
        engine::RectTransform::Of(Grid().GetNode()->GetScene()->Root()->Find("Main/GameCanvas"))->SizeDelta(),
        glm::vec2(1080, 2400));
    // The grid gets one frame more than the camera and the canvas, because its rows depend on
    // their new size.
    Step();
    EXPECT_EQ(Grid().GridContent(0)->ChildCount(), 10) << "five rows";
    // The last page is checked too, since a resize has to refill the pages that are not shown.
    EXPECT_EQ(Grid().EmptyChannels(3).size(), 10u);

    engine::Screen::SetSize(270, 480);
    Step(2);
    EXPECT_FLOAT_EQ(quilby::CameraController::GetOrtoSize(), 960);
    EXPECT_EQ(Grid().EmptyChannels(0).size(), 8u) << "back to four rows";
}

}  // namespace
