/*
 * Checks how channels open, close, start and change on the home grid, and how the animation
 * packages behind them are cached, deleted, reloaded and imported. The first fixture places
 * channels and steps simulated frames, so its timings are in stepped seconds. The second adds zip
 * packages in the save folders and also waits in real time for the worker pool. Both act through
 * ChannelController's static calls and watch the state those share: the current channel, the
 * transition flag, the view, the camera and the caches of installed and temporary animations.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimationController.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/core/Worker.h"
#include "engine/core/WorkerPool.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"
#include "support/SimulatedPhoneScope.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using engine::SimulatedPhone;
using quilby::AnimationController;
using quilby::AppController;
using quilby::AppHandler;
using quilby::AppInfo;
using quilby::ArrowController;
using quilby::CameraController;
using quilby::Channel;
using quilby::ChannelAnimation;
using quilby::ChannelController;
using quilby::CHANNELTYPE;
using quilby::SaveManager;
using Call = SimulatedPhone::Call;

// The home screen of the real scene (four pages of four rows on a 9:16 screen), with channels placed on it
// and banners in the controller's cache.
class ChannelControllerTest : public testsupport::GridHomeScreen {
protected:
    // The home starts here, before the body of a derived fixture's constructor runs;
    // ChannelCacheTest relies on that to clear the package folders after the start has filled
    // them.
    ChannelControllerTest() { StartHome(); }

    // Puts a banner in the cache with no package on disk; importedFileName is the name a channel's
    // lookup finds it by. The controller takes ownership, and the returned pointer is borrowed.
    static ChannelAnimation* CacheBanner(const std::string& fileName) {
        auto banner = std::make_unique<ChannelAnimation>(CHANNELTYPE::BANNER);
        banner->importedFileName = fileName;
        banner->name = fileName;
        return ChannelController::LoadChannelAnimation(std::move(banner));
    }
    // Builds a channel, links its banner and hands it to SetupChannel, which takes ownership and
    // returns the placed channel. The banner is looked up during this call: a name found neither
    // in the cache nor on disk leaves the link null, as banner_missing.zip does below. The package
    // name doubles as the app's display name.
    static Channel* Place(const std::string& package, int grid, int x, int y,
                          std::optional<std::string> banner = std::nullopt) {
        auto channel = std::make_unique<Channel>(std::make_shared<AppInfo>(package, package));
        channel->gridNumber = grid;
        channel->xPosition = x;
        channel->yPosition = y;
        channel->SetBannerAnimation(std::move(banner));
        // The flags true, false ask for an installed package; the preview tests pass false, true
        // to reach the temporary ones.
        channel->ResolveAnimations([](const std::string& name) {
            return ChannelController::GetOrLoadChannelAnimation(name, true, false);
        });
        return ChannelController::SetupChannel(std::move(channel));
    }
    // 0.8 s outlasts both the transition, which ends at 0.6 s, and the zoom, which ends at 0.15 +
    // 0.55 = 0.7 s.
    void OpenAndSettle(Channel* channel) {
        ChannelController::OpenChannel(Tile(channel));
        StepSeconds(0.8);
    }

    static ChannelController& Controller() { return *ChannelController::_instance; }
    // The channel must have its tile: the reference is taken without a check.
    static AppHandler& Tile(const Channel* channel) { return *channel->appHandler.Get(); }
    // The tile's horizontal scale, not a size in pixels: 1 at rest and 0.425 while its channel is
    // open.
    static float TileWidth(const Channel* channel) {
        return engine::RectTransform::Of(Tile(channel).GetNode())->LocalScale().x;
    }
    static glm::vec2 TileCentre(const Channel* channel) { return Tile(channel).GetCenter(); }
    static engine::Camera& Camera() { return *CameraController::_instance->GetCamera(); }
    // The midpoint of two opposite corners: corners at (0, 0) and (4, 2) give (2, 1).
    static glm::vec2 BannerCentre() {
        auto corners = Controller().View().ChannelObjects()->WorldCorners();
        return glm::vec2(corners[0] + corners[2]) * 0.5f;
    }
    static bool ViewShown() { return Controller().View().Root()->ActiveSelf(); }
    // An arrow on its way out counts as hidden even while its node is still active.
    static bool ArrowShown(const ArrowController* arrow) {
        return !arrow->IsHiding() && arrow->GetNode()->ActiveSelf();
    }
    static engine::Button* ViewButton(const char* name) {
        return Controller().View().ChannelObjects()->GetNode()->Find<engine::Button>(
            std::string("Controls/ButtonBar/") + name);
    }

    // Built before the constructor's body runs, so lines from the home's start can be in it. Tests
    // that ask whether one action logged something clear it first.
    engine::LogCapture log;
};

// Each axis is held to 0.5 on its own, so a point off by (0.4, 0.4) passes although it lies about
// 0.57 away.
void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.5f) << what;
}

TEST_F(ChannelControllerTest, OpeningZoomsIntoTheTileThenPlaysTheBannerAndShowsTheArrows) {
    ChannelAnimation* banner = CacheBanner("banner_sea_1.zip");
    Channel* channel = Place("Mail", 0, 1, 2, "banner_sea_1.zip");
    ASSERT_NE(channel, nullptr);
    Step();  // the grid lays the new tile out
    const glm::vec2 centre = TileCentre(channel);

    ChannelController::OpenChannel(Tile(channel));
    EXPECT_TRUE(AppController::IsTransitioning()) << "set at once";
    EXPECT_EQ(ChannelController::CurrentChannel(), channel);
    EXPECT_EQ(AnimationController::CurrentChannelAnimation(), banner);
    EXPECT_TRUE(ViewShown());
    ExpectNear(BannerCentre(), centre, "the banner area starts on the tile");

    // The checks at 0.55 s and 0.65 s bracket the end of the transition at 0.6 s. The channel
    // clock starts with that end, so by the second check it has run only about 0.05 s.
    StepSeconds(0.55);
    EXPECT_TRUE(AppController::IsTransitioning());
    EXPECT_FALSE(ArrowShown(Controller().View().ChannelRightArrow()));
    StepSeconds(0.1);
    EXPECT_FALSE(AppController::IsTransitioning()) << "open at 0.6 s";
    EXPECT_TRUE(ArrowShown(Controller().View().ChannelLeftArrow()));
    EXPECT_TRUE(ArrowShown(Controller().View().ChannelRightArrow()));
    EXPECT_GT(AnimationController::ChannelTimer(), 0);
    EXPECT_LT(AnimationController::ChannelTimer(), 0.1f) << "the channel clock runs from 0";

    // 0.75 s in all, just past the end of the zoom at 0.7 s. The camera and the tile therefore
    // settle about 0.1 s after the transition flag has cleared, and checking their final values
    // any earlier would catch them in motion.
    StepSeconds(0.1);  // 0.15 s wait + 0.55 s zoom
    ExpectNear(glm::vec2(Camera().Position()), centre, "the camera is over the tile");
    EXPECT_NEAR(Camera().OrthographicSize(), CameraController::_instance->ZoomedOrtoSize(), 0.01f);
    const glm::vec3 scale = Controller().View().ChannelObjects()->LocalScale();
    EXPECT_NEAR(scale.x, 0.18f, 1e-4f);
    EXPECT_NEAR(scale.y, 0.18f, 1e-4f);
    EXPECT_NEAR(TileWidth(channel), 0.425f, 1e-4f);
    EXPECT_NEAR(Controller().View().BlackBackground()->Alpha(), 1, 1e-4f);
    EXPECT_NEAR(Controller().View().ViewGroup()->Alpha(), 1, 1e-4f);
    EXPECT_FALSE(ArrowShown(Arrow("RightArrow"))) << "the page arrows hide under an open channel";
}

TEST_F(ChannelControllerTest, TheBackButtonClosesInHalfASecondAndGivesTheGridBack) {
    Channel* channel = Place("Mail", 0, 0, 1, "banner_sea_1.zip");
    CacheBanner("banner_sea_1.zip");
    OpenAndSettle(channel);
    // Where the camera stands over page 0 with no channel open. The distance below is taken in
    // three dimensions, so a wrong depth fails as well.
    const glm::vec3 resting{0, 0, -1000};

    ASSERT_NE(ViewButton("BackButton"), nullptr);
    ViewButton("BackButton")->onClick.Invoke();
    EXPECT_TRUE(AppController::IsTransitioning());
    // The checks at 0.45 s and 0.55 s bracket the half second. Until it is over the view and the
    // current channel must both stand; then they go together with the transition flag.
    StepSeconds(0.45);
    EXPECT_TRUE(ViewShown());
    EXPECT_EQ(ChannelController::CurrentChannel(), channel);
    StepSeconds(0.1);
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
    EXPECT_FALSE(AppController::IsTransitioning());
    EXPECT_EQ(AnimationController::CurrentChannelAnimation(), nullptr);
    EXPECT_NEAR(glm::distance(Camera().Position(), resting), 0, 0.01f);
    EXPECT_NEAR(Camera().OrthographicSize(), CameraController::_instance->RegularOrtoSize(), 0.01f);
    EXPECT_NEAR(TileWidth(channel), 1, 1e-4f);
    EXPECT_NEAR(Controller().View().ChannelObjects()->LocalScale().x,
                quilby::ChannelView::kDefaultChannelScale.x, 1e-4f);
    EXPECT_TRUE(ArrowShown(Arrow("RightArrow"))) << "page 0 has pages beyond it";
}

TEST_F(ChannelControllerTest, StartFadesClosesInATenthAndLaunchesTheApp_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone;
    phone->AddPackage({"com.example.mail", "Mail", "icon"});
    Channel* channel = Place("com.example.mail", 0, 0, 0);
    OpenAndSettle(channel);

    ViewButton("StartButton")->onClick.Invoke();
    // Counted from the click, the steps reach 0.85 s (covered), 1.05 s (closed, due at 0.9 + 0.1 =
    // 1.0 s), 1.30 s (not yet started), 1.40 s (started, due at 1.35 s) and 1.80 s (uncovered).
    // Changing one wait shifts all the checks after it.
    StepSeconds(0.85);
    EXPECT_NEAR(quilby::FadeController::_instance->Cover()->Alpha(), 1, 1e-4f) << "covered after 0.7 s";
    EXPECT_TRUE(ViewShown());
    StepSeconds(0.2);  // 0.9 s covered + 0.1 s closing
    EXPECT_FALSE(ViewShown());
    EXPECT_TRUE(AppController::IsTransitioning()) << "the launch is still part of the transition";
    StepSeconds(0.25);
    EXPECT_TRUE(phone->Succeeded(Call::StartPackage).empty()) << "not before 0.9 + 0.1 + 0.35 s";
    StepSeconds(0.1);
    EXPECT_EQ(phone->Succeeded(Call::StartPackage), std::vector<std::string>{"com.example.mail"});
    StepSeconds(0.4);
    EXPECT_NEAR(quilby::FadeController::_instance->Cover()->Alpha(), 0, 1e-4f);
    EXPECT_FALSE(AppController::IsTransitioning());
}

// A banner that could not be loaded leaves the channel nothing to show but its black background; a phone
// that cannot start the app is only logged. Either way the routine runs to its end.
TEST_F(ChannelControllerTest, AMissingBannerOrAFailingLaunchStillRunsTheWholeStart_SimulatedPhone) {
    // Neither pass has a banner; only the second has a phone that refuses the start. The first
    // pass leaves its channel on the grid, so the second uses the cell below it.
    for (const bool launchFails : {false, true}) {
        SCOPED_TRACE(launchFails ? "failing launch" : "missing banner");
        testsupport::SimulatedPhoneScope phone;
        phone->AddPackage({"com.example.maps", "Maps", "icon"});
        if (launchFails) phone->SetFailing(Call::StartPackage);
        Channel* channel = Place("com.example.maps", 0, launchFails ? 1 : 0, 1, "banner_missing.zip");
        ASSERT_EQ(channel->BannerAnimationLink(), nullptr);
        OpenAndSettle(channel);
        EXPECT_TRUE(ViewShown());
        EXPECT_NEAR(Controller().View().BlackBackground()->Alpha(), 1, 1e-4f);
        EXPECT_EQ(AnimationController::CurrentChannelAnimation(), nullptr);

        // Cleared once the channel is open, so that nothing logged about the missing banner can
        // pass for the report of the failed start.
        log.Clear();
        ChannelController::StartChannel();
        StepSeconds(2);
        // Stops the test here if the phone was never called, since back() on an empty list is
        // undefined.
        ASSERT_EQ(phone->Calls().empty(), false);
        // Calls() also records calls that failed, while Succeeded() would be empty in the failing
        // pass.
        EXPECT_EQ(phone->Calls().back().call, Call::StartPackage);
        EXPECT_EQ(phone->Calls().back().ok, !launchFails);
        EXPECT_FALSE(ViewShown());
        EXPECT_FALSE(AppController::IsTransitioning());
        EXPECT_NEAR(quilby::FadeController::_instance->Cover()->Alpha(), 0, 1e-4f);
        if (launchFails) {
            bool logged = false;
            for (const auto& line : log.Lines()) logged |= line.level >= engine::LogLevel::Warning;
            EXPECT_TRUE(logged) << "the failed start is in the log";
        }
    }
}

// A channel deleted before its banner has grown, or while it settles, ends the opening back on the grid;
// a banner deleted meanwhile leaves the channel open without it.
TEST_F(ChannelControllerTest, DeletingTheChannelOrItsBannerWhileItOpensEndsCleanly) {
    // The zoom begins after a 0.15 s wait, so 0.1 s falls before it. 0.4 s falls inside the zoom
    // and still ahead of the end of the transition at 0.6 s.
    const struct {
        const char* what;
        double after;
        bool deleteChannel;
    } cases[] = {{"channel, before the zoom", 0.1, true},
                 {"channel, while it settles", 0.4, true},
                 {"banner, before the zoom", 0.1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CacheBanner("banner_sea_1.zip");
        Channel* channel = Place("Mail", 0, 0, 0, "banner_sea_1.zip");
        ASSERT_NE(channel, nullptr);
        Step();
        ChannelController::OpenChannel(Tile(channel));
        StepSeconds(c.after);

        if (c.deleteChannel) {
            // The tile is fetched first because the channel must not be used after DeleteChannel.
            // The tile's node is a separate object, which the test destroys itself.
            engine::Node* tile = Tile(channel).GetNode();
            ChannelController::DeleteChannel(*channel);
            engine::Destroy(tile);
        } else {
            ChannelController::DeleteChannelAnimation(channel->BannerAnimationLink(), true);
        }
        // Long enough for an undisturbed opening to have ended, so a transition flag still set
        // here would mean that the routine got stuck on the deleted object.
        StepSeconds(1);
        EXPECT_FALSE(AppController::IsTransitioning());
        EXPECT_EQ(ViewShown(), !c.deleteChannel);
        EXPECT_EQ(ChannelController::CurrentChannel(), c.deleteChannel ? nullptr : channel);
        if (c.deleteChannel) {
            EXPECT_EQ(AnimationController::CurrentChannelAnimation(), nullptr);
            EXPECT_NEAR(Camera().OrthographicSize(), CameraController::_instance->RegularOrtoSize(), 0.01f);
            EXPECT_TRUE(ArrowShown(Arrow("RightArrow"))) << "the grid is back";
        } else {
            // The channel outlives the loss of its banner, so this branch closes it and empties
            // its cell; a case added after this one would find the grid free again.
            ChannelController::CloseChannel();
            StepSeconds(1);
            engine::Node* tile = Tile(channel).GetNode();
            ChannelController::DeleteChannel(*channel);
            engine::Destroy(tile);
            Step();
        }
    }
}

TEST_F(ChannelControllerTest, OpenDirectlyStartsTheAppWithNoBanner_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone;
    phone->AddPackage({"com.example.mail", "Mail", "icon"});
    engine::Prefs::SetInt(quilby::ChannelView::kOpenDirectlyKey, 1);
    CacheBanner("banner_sea_1.zip");
    Channel* channel = Place("com.example.mail", 0, 0, 0, "banner_sea_1.zip");

    ChannelController::OpenChannel(Tile(channel));
    // No frame is stepped in between: the app is started within OpenChannel itself.
    EXPECT_EQ(phone->Succeeded(Call::StartPackage), std::vector<std::string>{"com.example.mail"});
    // Long enough for a normal opening to have shown the view and the cached banner, so their
    // absence below is not merely a matter of time.
    StepSeconds(0.8);
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
    EXPECT_EQ(AnimationController::CurrentChannelAnimation(), nullptr);
    EXPECT_FALSE(AppController::IsTransitioning());
}

// Each case sets up one obstacle, tries to open the channel under it, and then takes the obstacle
// away so that the next case is tested alone.
TEST_F(ChannelControllerTest, ATransitionAPageTurnOrAPopupRefusesToOpenWithoutAMessage) {
    Channel* channel = Place("Mail", 0, 0, 0);
    const struct {
        const char* what;
        std::function<void()> start;
        std::function<void()> end;
    } cases[] = {
        {"transition", [] { AppController::SetTransitioning(true); },
         [] { AppController::SetTransitioning(false); }},
        {"page turn", [] { AppController::ChangeGrid(1, false, 0.5f); },
         [] { AppController::ChangeGrid(0, false, 0); }},
        {"popup", [] { quilby::PopupController::ShowPopup("popup.welcome"); },
         [] { quilby::PopupController::DestroyCurrentPopup(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.start();
        Step();
        // Cleared after the obstacle is in place, because the popup case itself may log the
        // message that is looked for.
        log.Clear();
        ChannelController::OpenChannel(Tile(channel));
        // The wait outlasts both a full opening and the half-second page turn. A request that was
        // merely put off until the turn ended would show up here, so the check proves that it is
        // dropped.
        StepSeconds(0.8);
        EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
        EXPECT_FALSE(ViewShown());
        EXPECT_FALSE(log.Contains("Showing popup!"));
        c.end();
        StepSeconds(0.6);
    }
    // Without an open channel the view's buttons and arrows have nothing to act on.
    ChannelController::CloseChannel();
    // Each of these calls must return without touching the transition flag; if one began its
    // routine, the flag would stay set with no channel to finish it for.
    ChannelController::StartChannel();
    ChannelController::ChangeChannel(true);
    EXPECT_FALSE(AppController::IsTransitioning());
}

// The order is by page, then row, then column, whatever the order in which channels were placed.
TEST_F(ChannelControllerTest, TheChannelArrowsFollowReadingOrderAndWrapAround) {
    CacheBanner("banner_a.zip");
    CacheBanner("banner_b.zip");
    Channel* first = Place("First", 0, 0, 0, "banner_a.zip");
    Channel* lastOfPage1 = Place("Middle", 1, 1, 3);
    // Page 2 starts with empty cells; row 5 is past the screen's last row and never reached.
    Channel* onPage2 = Place("Last", 2, 1, 2, "banner_b.zip");
    ASSERT_NE(Place("Hidden", 2, 0, 5), nullptr);
    OpenAndSettle(lastOfPage1);

    // From Middle on page 1, up leads to Last on page 2, and up again passes over Hidden and wraps
    // to First on page 0. Down wraps back to Last, then goes to Middle and to First. Both
    // directions thus cross the ends and skip the empty cells.
    const struct {
        bool higher;
        Channel* expected;
    } steps[] = {{true, onPage2}, {true, first}, {false, onPage2}, {false, lastOfPage1}, {false, first}};
    Channel* previous = lastOfPage1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.expected->info->name);
        // No frame is stepped before the checks, so they show that the change is complete when the
        // call returns: page, tiles, banner area and camera all move at once, with no second zoom.
        ChannelController::ChangeChannel(step.higher);
        ASSERT_EQ(ChannelController::CurrentChannel(), step.expected);
        EXPECT_EQ(Grid().CurrentGrid(), step.expected->gridNumber) << "the grid jumps to its page";
        // The tile left behind must get its full size back, or it would stay shrunken on the grid
        // after the view closes.
        EXPECT_NEAR(TileWidth(previous), 1, 1e-4f);
        EXPECT_NEAR(TileWidth(step.expected), 0.425f, 1e-4f);
        EXPECT_EQ(AnimationController::CurrentChannelAnimation(), step.expected->BannerAnimationLink());
        const glm::vec2 centre = TileCentre(step.expected);
        ExpectNear(BannerCentre(), centre, "the banner area is on the new tile");
        ExpectNear(glm::vec2(Camera().Position()), centre, "so is the camera");
        EXPECT_FLOAT_EQ(Camera().Position().z, quilby::ChannelView::kChangedCameraDepth);
        previous = step.expected;
    }
}

// Next and previous both wrap round to the same channel. Its tile has to keep the open scale of
// 0.425; treating it as the channel being left would set it back to 1.
TEST_F(ChannelControllerTest, WithASingleChannelTheArrowsAndSwipesChangeNothing) {
    Channel* only = Place("Only", 1, 0, 2);
    OpenAndSettle(only);
    for (const bool higher : {true, false}) {
        ChannelController::ChangeChannel(higher);
        EXPECT_EQ(ChannelController::CurrentChannel(), only);
        EXPECT_NEAR(TileWidth(only), 0.425f, 1e-4f);
    }
    EXPECT_TRUE(ViewShown());
}

TEST_F(ChannelControllerTest, TheViewsArrowAndASwipeBothTurnToTheNextChannel) {
    Channel* first = Place("First", 0, 0, 0);
    Channel* second = Place("Second", 0, 1, 0);
    OpenAndSettle(first);

    Controller().View().ChannelRightArrow()->ClickedArrow();
    StepSeconds(0.3);  // the click sound leads by a third of its length
    EXPECT_EQ(ChannelController::CurrentChannel(), second);

    // A quick swipe to the right pulls in the previous channel.
    PressMouse({300, 900});
    Step();
    // The pointer travels 500 units to the right within a single stepped frame, which makes the
    // drag a quick swipe.
    ReleaseMouse({800, 900});
    StepSeconds(0.3);
    EXPECT_EQ(ChannelController::CurrentChannel(), first);
}

// --- The cache ---

// Packages written the way the service and the editor leave them.
class ChannelCacheTest : public ChannelControllerTest {
protected:
    // Only the packages a test writes: the one-time shop package goes.
    ChannelCacheTest() {
        // Both folders are emptied, so the tests can compare whole folder listings and cache sizes
        // with exact values.
        for (const fs::path& folder : {Banners(), Icons()}) {
            for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
        }
    }

    // Serializes an animation that is built here and never enters the cache. The fixed edit date
    // lets the summary test compare the date read back from a package.
    static std::string Document(CHANNELTYPE type, const std::string& name) {
        ChannelAnimation animation(type);
        animation.name = name;
        animation.SetupBackground();
        animation.lastEdited = *quilby::ParseDateTime("2024-03-05T14:07:09Z");
        return *quilby::SerializeChannelAnimation(animation);
    }
    // Identity("42", 2) ends in "animationId":"42","bundle":2}. The id is pasted in unescaped, so
    // it must not hold quotes or backslashes.
    static std::string Identity(const std::string& animationId, int bundle = 1) {
        return R"({"authorName":"Ana","authorId":"9","animationId":")" + animationId + R"(","bundle":)" +
               std::to_string(bundle) + "}";
    }
    // The type follows from the file name, and "icon_" may stand anywhere in it: temp_icon_5.zip
    // becomes an icon, temp_banner_42.zip a banner. Without an animationId the package gets no
    // onlineinfo.json and so has no online identity. Writing to an existing path replaces the
    // package there, which is how the reload tests make a newer version.
    static fs::path WritePackage(const fs::path& path, const std::string& name,
                                 std::optional<std::string> animationId = std::nullopt, int bundle = 1) {
        const CHANNELTYPE type = path.filename().string().find("icon_") != std::string::npos
                                     ? CHANNELTYPE::ICON
                                     : CHANNELTYPE::BANNER;
        std::vector<testsupport::ZipFiles::Entry> entries{{"animation.json", Document(type, name)}};
        if (animationId) entries.push_back({"onlineinfo.json", Identity(*animationId, bundle)});
        testsupport::ZipFiles::Write(path, entries);
        return path;
    }
    static std::vector<std::string> FilesIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The name stored in the package itself, whatever the cache holds.
    static std::optional<std::string> NameOnDisk(const std::string& fileName) {
        // Goes through SaveManager rather than the controller, whose cached copy could hide what
        // the file holds. A package that cannot be read gives no name.
        const auto animation = SaveManager::LoadChannelAnimation(fileName, false);
        return animation ? animation->name : std::nullopt;
    }
    // The display objects under a tile's icon holder, leaving out containers on their way out.
    static int ShownOn(const engine::Node* holder) {
        // The holder's children are containers, and the objects counted are the children of those.
        // A leaving container with two objects beside a new one with one gives 1, since destroyed
        // containers can still be listed.
        int shown = 0;
        for (const auto& child : holder->Children()) shown += child->IsDestroyed() ? 0 : child->ChildCount();
        return shown;
    }
    // Steps frames until the task has ended (the pool works in real time).
    template <class T>
    void Finish(const engine::Task<T>& task) {
        // The sleep gives the pool's threads real time to work; stepping alone could use up the
        // simulated frames before they had finished. A task that never ends fails the test after
        // 1000 frames, at least two seconds.
        for (int frame = 0; frame < 1000 && !task.IsDone(); ++frame) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(task.IsDone()) << "the task did not end";
    }
    template <class T>
    T Finished(engine::Task<T> task) {
        // An ASSERT inside Finish leaves only Finish, not this function. The task is therefore
        // asked again before its result is taken, and one that did not end gives a default value,
        // false for a bool.
        Finish(task);
        return task.IsDone() ? task.Result() : T{};
    }
    // A path that cannot be examined gives the zero value, so two such paths count as being on the
    // same device.
    static dev_t DeviceOf(const fs::path& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_dev : dev_t{};
    }
    static fs::path Banners() { return SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS; }
    static fs::path Icons() { return SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS; }
    // Static, so that its address can be handed to ResolveAnimations as the lookup.
    static ChannelAnimation* Load(const std::string& fileName) {
        return ChannelController::GetOrLoadChannelAnimation(fileName, true, false);
    }
};

TEST_F(ChannelCacheTest, TheSamePackageLoadedTwiceIsTheCachedCopy) {
    WritePackage(Banners() / "banner_sea_1.zip", "Sea");
    ChannelAnimation* loaded = Load("banner_sea_1.zip");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Load("banner_sea_1.zip"), loaded);
    // The equal pointers show that there is one copy; the count shows that the package was also
    // read only once.
    EXPECT_EQ(log.Count("Loading banner_sea_1.zip from disk."), 1);
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::BANNER).size(), 1u);
}

// Only the launcher names icon packages "icon_": an icon under any other name is cached once all the same.
TEST_F(ChannelCacheTest, AnIconPackageNamedLikeABannerIsTheCachedCopyToo) {
    testsupport::ZipFiles::Write(Banners() / "stars.zip",
                                 {{"animation.json", Document(CHANNELTYPE::ICON, "Stars")}});
    ChannelAnimation* loaded = Load("stars.zip");
    ASSERT_NE(loaded, nullptr);
    // The type comes from the document inside the package, not from the file's name or folder,
    // which both suggest a banner here.
    EXPECT_EQ(loaded->type, CHANNELTYPE::ICON);
    EXPECT_EQ(Load("stars.zip"), loaded);
    EXPECT_EQ(log.Count("Loading stars.zip from disk."), 1);
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::ICON).size(), 1u);
}

TEST_F(ChannelCacheTest, DeletingAnAnimationWithItsFileLeavesItsChannelsAndTilesWithoutIt) {
    WritePackage(Icons() / "icon_sun_1.zip", "Sun");
    auto record = std::make_unique<Channel>(std::make_shared<AppInfo>("Mail", "com.example.mail"));
    record->SetIconAnimation("icon_sun_1.zip");
    record->ResolveAnimations(&ChannelCacheTest::Load);
    Channel* channel = ChannelController::SetupChannel(std::move(record));
    ChannelAnimation* icon = channel->IconAnimationLink();
    ASSERT_NE(icon, nullptr);
    StepSeconds(0.2);
    engine::Node* holder = Tile(channel).IconImageHolder();
    // Without this check the zero expected after the deletion would also hold for a tile that had
    // never shown its icon.
    ASSERT_GT(ShownOn(holder), 0) << "the tile shows its icon";

    // With true the animation is removed everywhere: the file, the cache, the channel's link and
    // also the name the channel keeps. With false, as in the next test, the file, the link and the
    // name remain, and only the cache lets go.
    ChannelController::DeleteChannelAnimation(icon, true);
    StepSeconds(0.2);
    EXPECT_EQ(channel->IconAnimationLink(), nullptr);
    EXPECT_EQ(channel->IconAnimation(), std::nullopt);
    EXPECT_FALSE(fs::exists(Icons() / "icon_sun_1.zip"));
    EXPECT_TRUE(ChannelController::LoadedAnimations(CHANNELTYPE::ICON).empty());
    EXPECT_EQ(ShownOn(holder), 0) << "the tile stops showing it";
}

TEST_F(ChannelCacheTest, DroppingAnAnimationWithoutItsFileKeepsThePackageAndTheChannelsName) {
    WritePackage(Banners() / "banner_sea_1.zip", "Sea");
    Channel* channel = Place("Mail", 0, 0, 0, "banner_sea_1.zip");
    // A Ref reads null once its animation has been destroyed, where a raw pointer would dangle.
    // The tests use it to see exactly when an animation's life ends.
    const engine::Ref<ChannelAnimation> dropped = channel->BannerAnimationLink();
    ChannelController::DeleteChannelAnimation(dropped.Get(), false);
    EXPECT_TRUE(fs::exists(Banners() / "banner_sea_1.zip"));
    EXPECT_EQ(channel->BannerAnimation(), "banner_sea_1.zip");
    EXPECT_TRUE(ChannelController::LoadedAnimations(CHANNELTYPE::BANNER).empty());
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("banner_sea_1.zip"), nullptr);
    ASSERT_NE(dropped.Get(), nullptr) << "the channel still shows it";
    EXPECT_EQ(channel->BannerAnimationLink(), dropped.Get());

    ChannelController::DeleteChannel(*channel);
    EXPECT_EQ(dropped.Get(), nullptr) << "let go with its last channel";
}

TEST_F(ChannelCacheTest, AFailedReloadLeavesTheChannelItsBanner) {
    WritePackage(Banners() / "banner_42.zip", "Sunset", "42");
    Channel* channel = Place("A", 0, 0, 0, "banner_42.zip");
    const engine::Ref<ChannelAnimation> old = channel->BannerAnimationLink();
    ASSERT_NE(old.Get(), nullptr);

    // Overwritten rather than removed, so the reload does find a file and fails on its contents.
    // The copy in the cache must not be given up before the new one has been read.
    std::ofstream(Banners() / "banner_42.zip", std::ios::trunc) << "not a zip";
    EXPECT_FALSE(Finished(ChannelController::RefreshAnimation("banner_42.zip", false)));
    EXPECT_TRUE(log.Contains("The animation package banner_42.zip could not be read again"));
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("banner_42.zip"), old.Get()) << "still cached";
    ASSERT_NE(old.Get(), nullptr);
    EXPECT_EQ(channel->BannerAnimationLink(), old.Get());
    EXPECT_EQ(old->name, "Sunset");
    OpenAndSettle(channel);
    EXPECT_EQ(AnimationController::CurrentChannelAnimation(), old.Get()) << "opening shows it";
}

// Without an online identity nothing ties the channels to the reloaded copy: they keep showing the old one.
TEST_F(ChannelCacheTest, AReloadWithoutOnlineIdentityLeavesTheChannelsOnTheOldCopy) {
    WritePackage(Icons() / "icon_sun_1.zip", "Sun");
    Channel* left = Place("A", 0, 0, 0);
    Channel* right = Place("B", 0, 1, 0);
    for (Channel* channel : {left, right}) {
        channel->SetIconAnimation("icon_sun_1.zip");
        channel->ResolveAnimations(&ChannelCacheTest::Load);
    }
    const engine::Ref<ChannelAnimation> old = left->IconAnimationLink();
    ASSERT_NE(old.Get(), nullptr);

    WritePackage(Icons() / "icon_sun_1.zip", "Sun II");
    // The result tells that the package was read again, not that any channel moved: it is true
    // here although both channels stay on the old copy.
    EXPECT_TRUE(Finished(ChannelController::RefreshAnimation("icon_sun_1.zip", false)));
    ChannelAnimation* fresh = ChannelController::GetLoadedChannelAnimation("icon_sun_1.zip");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name, "Sun II");
    ASSERT_NE(old.Get(), nullptr);
    EXPECT_NE(fresh, old.Get());
    EXPECT_EQ(left->IconAnimationLink(), old.Get());
    EXPECT_EQ(right->IconAnimationLink(), old.Get());
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::ICON).size(), 1u)
        << "the old copy is not cached";
    StepSeconds(0.2);
    EXPECT_GT(ShownOn(Tile(left).IconImageHolder()), 0) << "the tile still shows it";

    // The old copy has left the cache, so only its two channels keep it alive. It must survive the
    // first deletion and end with the second, while the fresh copy stays cached throughout.
    ChannelController::DeleteChannel(*left);
    EXPECT_NE(old.Get(), nullptr) << "kept while a channel links it";
    ChannelController::DeleteChannel(*right);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("icon_sun_1.zip"), fresh);
}

TEST_F(ChannelCacheTest, ARefreshedPackageMovesTheChannelsOfItsOnlineIdentityToTheNewCopy) {
    WritePackage(Banners() / "banner_42.zip", "Sunset", "42");
    // A different file with the same online id, 42, while banner_7.zip has an id of its own.
    // Reloading banner_42.zip must move the channels of the first two files and leave the third
    // alone.
    WritePackage(Banners() / "banner_other.zip", "Sunset (copy)", "42");
    WritePackage(Banners() / "banner_7.zip", "Forest", "7");
    Channel* sameFile = Place("A", 0, 0, 0, "banner_42.zip");
    Channel* sameIdentity = Place("B", 0, 1, 0, "banner_other.zip");
    Channel* otherIdentity = Place("C", 0, 0, 1, "banner_7.zip");
    ChannelAnimation* other = otherIdentity->BannerAnimationLink();
    const engine::Ref<ChannelAnimation> old = sameFile->BannerAnimationLink();

    WritePackage(Banners() / "banner_42.zip", "Sunset II", "42", 2);
    EXPECT_TRUE(Finished(ChannelController::RefreshAnimation("banner_42.zip", false)));
    EXPECT_EQ(old.Get(), nullptr) << "nothing links the old copy any more";

    ChannelAnimation* fresh = ChannelController::GetLoadedChannelAnimation("banner_42.zip");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->name, "Sunset II");
    EXPECT_EQ(sameFile->BannerAnimationLink(), fresh);
    EXPECT_EQ(sameIdentity->BannerAnimationLink(), fresh) << "matched by identity, not by file";
    EXPECT_EQ(otherIdentity->BannerAnimationLink(), other);
    EXPECT_EQ(fresh->LiveLinkedChannels(), (std::vector<Channel*>{sameFile, sameIdentity}));
    // Reloading a name with no file reports false and adds nothing. The three banners counted next
    // are the fresh banner_42.zip, banner_other.zip, which stays cached although its channel has
    // moved away, and banner_7.zip.
    EXPECT_FALSE(Finished(ChannelController::RefreshAnimation("banner_absent.zip", false)));
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::BANNER).size(), 3u);
}

// Holds every thread of the worker pool until released, so that nothing given to the pool after it runs.
class HeldPool {
public:
    // One blocking job is submitted for each thread. A thread held by one job cannot take another,
    // so together they occupy the whole pool. Each job holds its own share of the gate and does
    // not refer to this object.
    HeldPool() {
        for (int i = 0; i < engine::WorkerPool::ThreadCount(); ++i)
            engine::Worker::Pool().Submit([gate = gate_] {
                std::unique_lock lock(gate->mutex);
                // The condition covers false wake-ups and also a job that starts only after
                // Release: it finds free already true and does not wait.
                gate->released.wait(lock, [&gate] { return gate->free; });
            });
    }
    // A copy would share the gate, and its destructor would free the pool too early.
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;
    // An ASSERT that leaves the test early still frees the pool this way; otherwise its threads
    // would stay blocked. Releasing a second time changes nothing.
    ~HeldPool() { Release(); }
    void Release() {
        {
            // The flag changes under the mutex. Otherwise a job could test it, miss the
            // notification sent just then, and wait forever.
            std::lock_guard lock(gate_->mutex);
            gate_->free = true;
        }
        gate_->released.notify_all();
    }

private:
    // Shared with the held jobs, which may still be waking when the holder goes.
    struct Gate {
        std::mutex mutex;
        std::condition_variable released;
        bool free = false;
    };
    std::shared_ptr<Gate> gate_ = std::make_shared<Gate>();
};

// The main thread never reads the package: while the pool is held, the reload cannot end, and the channel
// and the cache keep the copy they have; once the pool runs, the new copy replaces it. Two reloads of one
// name run in turn.
TEST_F(ChannelCacheTest, AReloadReadsThePackageOnTheWorkerPoolWhileItsChannelsKeepTheOldCopy) {
    WritePackage(Banners() / "banner_42.zip", "Sunset", "42");
    Channel* channel = Place("A", 0, 0, 0, "banner_42.zip");
    const engine::Ref<ChannelAnimation> old = channel->BannerAnimationLink();
    WritePackage(Banners() / "banner_42.zip", "Sunset II", "42", 2);

    // The pool is held before the first reload is requested; a free thread could otherwise read
    // the package before the checks below.
    HeldPool held;
    const engine::Task<bool> first = ChannelController::RefreshAnimation("banner_42.zip", false);
    const engine::Task<bool> second = ChannelController::RefreshAnimation("banner_42.zip", false);
    StepSeconds(0.5);
    EXPECT_FALSE(first.IsDone());
    EXPECT_FALSE(second.IsDone());
    EXPECT_EQ(channel->BannerAnimationLink(), old.Get());
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("banner_42.zip"), old.Get());

    held.Release();
    EXPECT_TRUE(Finished(first));
    EXPECT_FALSE(second.IsDone()) << "the second reads the package once the first is in";
    // Both reloads read the same file, so the name cannot tell their copies apart. This Ref can:
    // at the end the channel must link a different object and this one must be gone.
    const engine::Ref<ChannelAnimation> reloaded = channel->BannerAnimationLink();
    ASSERT_NE(reloaded.Get(), nullptr);
    EXPECT_EQ(reloaded->name, "Sunset II");
    EXPECT_EQ(old.Get(), nullptr);

    EXPECT_TRUE(Finished(second));
    ASSERT_NE(channel->BannerAnimationLink(), nullptr);
    EXPECT_NE(channel->BannerAnimationLink(), reloaded.Get());
    EXPECT_EQ(channel->BannerAnimationLink()->name, "Sunset II");
    EXPECT_EQ(reloaded.Get(), nullptr);
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::BANNER).size(), 1u);
}

TEST_F(ChannelCacheTest, ImportingAPreviewOverAnInstalledPackageReloadsItForItsChannels) {
    WritePackage(Banners() / "banner_42.zip", "Old", "42");
    Channel* channel = Place("A", 0, 0, 0, "banner_42.zip");
    WritePackage(SaveManager::TEMP_ANIMATIONS / "temp_banner_42.zip", "New", "42", 2);
    // The preview is asked for by its installed name, while its file carries the prefix temp_. It
    // goes into the temporary cache, beside the installed copy of the same name.
    ASSERT_NE(ChannelController::GetOrLoadChannelAnimation("banner_42.zip", false, true), nullptr);

    // The id and the type are enough to find the temporary file. Since a package of that name is
    // already installed, the call ends in a reload on the pool, which has to be waited for before
    // the channel's banner is checked.
    Finish(ChannelController::ImportTempChannelAnimation("42", CHANNELTYPE::BANNER));
    EXPECT_FALSE(fs::exists(SaveManager::TEMP_ANIMATIONS / "temp_banner_42.zip"));
    EXPECT_EQ(FilesIn(Banners()), std::vector<std::string>{"banner_42.zip"});
    EXPECT_EQ(NameOnDisk("banner_42.zip"), "New");
    EXPECT_TRUE(ChannelController::TempAnimations().empty());
    ASSERT_NE(channel->BannerAnimationLink(), nullptr);
    EXPECT_EQ(channel->BannerAnimationLink()->name, "New");
    EXPECT_FALSE(channel->BannerAnimationLink()->isTemp);
    EXPECT_EQ(ChannelController::GetOnlineInfo("banner_42.zip", true, false)->bundle, 2);
}

// A download kept on another file system cannot be renamed into place: it is copied over the installed
// package. A copy that cannot be written, or a download gone before its move, leaves the installed one.
TEST_F(ChannelCacheTest, ImportingFromAnotherFileSystemReplacesTheInstalledPackageOnlyWhenTheCopyWorks) {
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const fs::path elsewhere = fs::path("/dev/shm") / ("quilby_import_" + std::to_string(::getpid()));
    std::error_code error;
    fs::create_directories(elsewhere, error);
    // The destructor removes the folder on every way out, including a failed ASSERT and the skip
    // below. It takes an error code so that a failed removal does not throw from a destructor.
    const struct RemovedAtEnd {
        fs::path folder;
        ~RemovedAtEnd() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } cleanup{elsewhere};
    if (error || DeviceOf(elsewhere) == DeviceOf(Banners()))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const struct {
        const char* what;
        bool blockCopy;
        bool removeDownload;
        const char* installedName;
    } cases[] = {{"copied", false, false, "New"},
                 {"copy blocked", true, false, "Old"},
                 {"download gone", false, true, "Old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path installed = WritePackage(Banners() / "banner_42.zip", "Old", "42");
        Channel* channel = Place("A", 0, 0, 0, "banner_42.zip");
        // The download is first written where previews are loaded from, so that the temporary
        // cache holds it, and only then moved away.
        const fs::path download =
            WritePackage(SaveManager::TEMP_ANIMATIONS / "temp_banner_42.zip", "New", "42", 2);
        ASSERT_NE(ChannelController::GetOrLoadChannelAnimation("banner_42.zip", false, true), nullptr);
        const fs::path moved = elsewhere / download.filename();
        // Copied and then removed, since a rename does not work across file systems. The file
        // keeps its name, from which the import finds the installed package to replace.
        fs::copy_file(download, moved, fs::copy_options::overwrite_existing);
        fs::remove(download);
        const fs::path staging = engine::AtomicFile::TempPathFor(installed);
        // A folder standing at the path of the temporary file keeps that file from being created,
        // so the copy fails before the installed package is touched.
        if (c.blockCopy) fs::create_directory(staging);
        if (c.removeDownload) fs::remove(moved);

        Finish(ChannelController::ImportTempChannelAnimation(moved));
        const bool replaced = !c.blockCopy && !c.removeDownload;
        // A successful import uses the download up, and in the last case it was already gone. Only
        // the blocked copy leaves it in place, so it is not lost.
        EXPECT_EQ(fs::exists(moved), c.blockCopy);
        EXPECT_EQ(NameOnDisk("banner_42.zip"), c.installedName);
        ASSERT_NE(channel->BannerAnimationLink(), nullptr);
        EXPECT_EQ(channel->BannerAnimationLink()->name, c.installedName);
        EXPECT_EQ(ChannelController::TempAnimations().empty(), replaced);

        // The cases share one file name, so the staging folder, the channel and both cached copies
        // must go; otherwise the next case would link a leftover copy instead of reading the
        // package it has just written.
        fs::remove(staging);
        ChannelController::DeleteChannel(*channel);
        for (ChannelAnimation* cached : {ChannelController::GetTempChannelAnimation("banner_42.zip"),
                                         ChannelController::GetLoadedChannelAnimation("banner_42.zip")})
            ChannelController::DeleteChannelAnimation(cached, false);
        EXPECT_EQ(FilesIn(Banners()), std::vector<std::string>{"banner_42.zip"});
    }
}

TEST_F(ChannelCacheTest, ImportingAPreviewWithNothingInstalledAddsItToTheCache) {
    WritePackage(SaveManager::TEMP_ANIMATIONS / "temp_icon_5.zip", "Moon", "5");
    ChannelAnimation* preview = ChannelController::GetOrLoadChannelAnimation("icon_5.zip", false, true);
    ASSERT_NE(preview, nullptr);

    // With no installed copy to replace, the preview object itself moves to the installed cache:
    // same pointer, isTemp cleared, no package read. The returned task has therefore ended
    // already.
    EXPECT_TRUE(
        ChannelController::ImportTempChannelAnimation(SaveManager::TEMP_ANIMATIONS / "temp_icon_5.zip")
            .IsDone())
        << "nothing to read again";
    EXPECT_TRUE(fs::exists(Icons() / "icon_5.zip"));
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("icon_5.zip"), preview);
    EXPECT_EQ(preview->GetImportedFileName(), "icon_5.zip");
    EXPECT_FALSE(preview->isTemp);
    Finish(ChannelController::ImportTempChannelAnimation(SaveManager::TEMP_ANIMATIONS / "temp_icon_5.zip"));
    EXPECT_EQ(ChannelController::LoadedAnimations(CHANNELTYPE::ICON).size(), 1u)
        << "a missing file does nothing";
}

TEST_F(ChannelCacheTest, SummariesAndIdentitiesAreReadFromThePackageAlone) {
    WritePackage(Banners() / "banner_b.zip", "Bravo", "42");
    WritePackage(Banners() / "banner_a.zip", "Alpha");
    // On disk but unreadable: the lists below must pass over it and still return the other
    // packages.
    std::ofstream(Banners() / "banner_broken.zip") << "not a zip";
    WritePackage(Icons() / "icon_c.zip", "Charlie", "9");

    // Asked before anything is loaded; the Load further down would otherwise make the check for an
    // empty cache meaningless.
    const auto info = ChannelController::GetAnimationBasicInfo("banner_b.zip");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->animationName, "Bravo");
    EXPECT_EQ(info->animationFileName, "banner_b.zip");
    EXPECT_EQ(info->animationLastEdited, *quilby::ParseDateTime("2024-03-05T14:07:09Z"));
    EXPECT_TRUE(info->isOnline);
    EXPECT_TRUE(ChannelController::LoadedAnimations(CHANNELTYPE::BANNER).empty()) << "nothing was loaded";

    std::vector<std::string> names;
    for (const auto& summary : ChannelController::GetAllChannelInfo(CHANNELTYPE::BANNER))
        names.push_back(summary.animationName);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Bravo"}));

    std::vector<std::string> ids;
    for (const auto& identity : ChannelController::GetAllOnlineInfos()) ids.push_back(identity.animationId);
    EXPECT_EQ(ids, (std::vector<std::string>{"9", "42"})) << "icons first, packages without one skipped";

    EXPECT_EQ(ChannelController::GetAnimationBasicInfo("banner_gone.zip"), std::nullopt);
    EXPECT_EQ(ChannelController::GetOnlineInfo("banner_a.zip", true, true), std::nullopt);
    ChannelAnimation* cached = Load("banner_b.zip");
    // The file still holds the identity with id 42; only the cached document has lost it. An empty
    // answer therefore shows that the cache is asked first and that the file is no fallback.
    cached->onlineInfo.reset();
    EXPECT_EQ(ChannelController::GetOnlineInfo("banner_b.zip", true, false), std::nullopt)
        << "a cached document's answer stands";
}

TEST_F(ChannelCacheTest, ANewChannelIsLinkedSavedAndPlacedAndCountsAsUsed) {
    WritePackage(Icons() / "icon_sun_1.zip", "Sun");
    WritePackage(Banners() / "banner_sea_1.zip", "Sea");
    ChannelAnimation* icon = Load("icon_sun_1.zip");
    ChannelAnimation* banner = Load("banner_sea_1.zip");
    // A fixed clock makes the saved file's name predictable, since the channel's id ends it:
    // channel_com.example.mail_1700000000000.json.
    Channel::SetIdClock([] { return std::int64_t{1700000000000}; });

    Channel* created = ChannelController::CreateNewChannel(
        std::make_shared<AppInfo>("Mail", "com.example.mail"), icon, banner, 1, 1, 2);
    // The clock is static and would carry over into other tests. It is reset before the first
    // ASSERT, so a failure there cannot leave it fixed.
    Channel::ResetIdClock();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(ChannelController::FindChannel(1, 1, 2), created);
    EXPECT_NE(created->appHandler.Get(), nullptr);
    EXPECT_TRUE(
        fs::exists(SaveManager::SAVE_FOLDER_CHANNELS / "channel_com.example.mail_1700000000000.json"));
    EXPECT_EQ(icon->LiveLinkedChannels(), std::vector<Channel*>{created});
    EXPECT_EQ(banner->LiveLinkedChannels(), std::vector<Channel*>{created});

    // A second channel with the same banner: the list of used animations must still name that
    // banner once.
    Channel* second = Place("Maps", 0, 0, 0, "banner_sea_1.zip");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ChannelController::GetUsedChannelAnimations(), (std::vector<ChannelAnimation*>{icon, banner}));
    EXPECT_EQ(ChannelController::CreateNewChannel(nullptr, nullptr, nullptr, 1, 1, 2), nullptr)
        << "the cell is taken";
}

}  // namespace
