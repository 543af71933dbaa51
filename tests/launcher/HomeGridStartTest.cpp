/*
 * Checks the launcher from start-up to the first gestures: the start screen and welcome popup, the
 * list of installed apps on a desktop and on a simulated phone, the Messages button, long presses,
 * swipes and the pointer's size. The tests that need the running home screen call StartHome first,
 * while the start-up and app list tests work on the scene as it was built. Actions are followed by
 * Step or StepSeconds, because popups, fades and page turns take simulated time. Results are read
 * from the controllers' static state, the stored preferences, the calls recorded by the simulated
 * phone and lines caught by LogCapture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationController.h"
#include "channels/AppInfo.h"
#include "channels/EmptyAppHandler.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/InputController.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"
#include "support/SimulatedPhoneScope.h"

namespace {

using engine::SimulatedPhone;
using quilby::AppController;
using quilby::PopupController;

class HomeGridStartTest : public testsupport::GridHomeScreen {
protected:
    static engine::Node* Find(const char* path) { return MainView()->Find(path); }
};

TEST_F(HomeGridStartTest, StartUpShowsTheStartScreenSetsTheVersionAndWaitsWithTheIconsFrozen) {
    ASSERT_TRUE(built);
    EXPECT_EQ(NodeAt("Main/GameCanvas/VersionText")->GetComponent<engine::Text>()->GetText(),
              std::string("Quilby v") + QUILBY_VERSION);
    EXPECT_TRUE(NodeAt("Main/GameCanvas/WarningView")->ActiveSelf());
    EXPECT_FALSE(quilby::AnimationController::IsGlobalTimerRunning());
    EXPECT_FALSE(AppController::IsInMainMenu()) << "the start screen is still up";

    AppController::ShowHomeScreen();
    EXPECT_TRUE(AppController::IsInMainMenu());
    // IsInMainMenu has to turn false while the fade runs, although the home screen is already
    // shown. The 0.5 s fade then gets 0.6 s to end before StartMainMenu is called.
    quilby::FadeController::FadeIn(0.5f);
    Step();
    EXPECT_FALSE(AppController::IsInMainMenu()) << "not while a fade runs";
    StepSeconds(0.6);

    AppController::StartMainMenu();
    EXPECT_TRUE(quilby::AnimationController::IsGlobalTimerRunning());
    EXPECT_FALSE(PopupController::IsPopupOpen()) << "no welcome after the first run";
}

TEST_F(HomeGridStartTest, TheFirstRunIsWelcomedOnceAndStorageCanSimulateIt) {
    engine::LogCapture log;
    engine::Prefs::SetInt(AppController::kFirstTimeOpeningKey, 1);
    ASSERT_TRUE(AppController::IsFirstLoad());
    StartHome();
    EXPECT_TRUE(log.Contains("Showing popup! popup.welcome"));
    // The fallback of 1 makes a missing key fail here, so the 0 must really have been stored.
    EXPECT_EQ(engine::Prefs::GetInt(AppController::kFirstTimeOpeningKey, 1), 0);
    EXPECT_FALSE(AppController::IsFirstLoad());

    // The flag overrides the stored 0, so a first run can be tried without touching the
    // preference.
    quilby::SaveManager::_instance->simulateFirstLoad = true;
    EXPECT_TRUE(AppController::IsFirstLoad());
    quilby::SaveManager::_instance->simulateFirstLoad = false;
}

TEST_F(HomeGridStartTest, ADesktopListsItsSampleAppsOnce) {
    AppController::FindAllApps();
    const auto& apps = AppController::Apps();
    ASSERT_EQ(apps.size(), 12u);
    EXPECT_EQ(apps[3]->name, "App nº3");
    EXPECT_EQ(apps[3]->packageName, "com.test.3");
    EXPECT_NE(apps[3]->Icon(), nullptr);
    EXPECT_TRUE(AppController::IsAppCountAccurate());
    // A second scan must not append to the list, which would make 24 entries.
    AppController::FindAllApps();
    EXPECT_EQ(AppController::Apps().size(), 12u);
}

TEST_F(HomeGridStartTest,
       APhoneListsItsLaunchableAppsByLabelLeavesOutUnreadableOnesAndRescansOnlyOnChange_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone(SimulatedPhone::WithSampleApps());
    // The third field is the icon's data. This text cannot be read as an image, so the package has
    // to be logged and left out, and the count below stays at 13 instead of 14.
    phone->AddPackage({"com.sample.broken", "Broken", "not a picture"});
    engine::LogCapture log;
    AppController::FindAllApps();
    const auto& apps = AppController::Apps();
    ASSERT_EQ(apps.size(), 13u) << "the app without an icon is left out";
    EXPECT_TRUE(log.Contains("no icon for com.sample.broken"));
    EXPECT_TRUE(std::is_sorted(apps.begin(), apps.end(),
                               [](const auto& a, const auto& b) { return a->name < b->name; }));
    EXPECT_EQ(apps.front()->name, "Browser");
    EXPECT_NE(apps.front()->Icon(), nullptr);
    EXPECT_TRUE(AppController::IsAppCountAccurate());

    // A scan shows itself by asking the phone for labels, so an unchanged number of such calls
    // proves that the second FindAllApps did not scan.
    auto labelsAsked = [&] { return phone->Succeeded(SimulatedPhone::Call::GetApplicationLabel).size(); };
    std::size_t asked = labelsAsked();
    AppController::FindAllApps();
    EXPECT_EQ(labelsAsked(), asked) << "the same count of activities is not scanned again";

    // Atlas borrows the icon of the maps app because an app without a readable icon would be left
    // out. Its name sorts before Browser, so finding it at the front proves both the new scan and
    // the new sorting.
    phone->AddPackage({"com.sample.atlas", "Atlas", phone->GetIcon("com.sample.maps").value_or("")});
    EXPECT_FALSE(AppController::IsAppCountAccurate());
    AppController::FindAllApps();
    EXPECT_EQ(AppController::Apps().front()->name, "Atlas");
}

TEST_F(HomeGridStartTest, TheMessagesButtonAsksForAnAppUntilOneIsChosenThenLaunchesIt_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone(SimulatedPhone::WithSampleApps());
    StartHome();
    engine::LogCapture log;
    const char* button = "Main/GameCanvas/MainView/ClockBar/MessagesButton";
    MoveMouse(CentreOf(button));
    Step();
    TapNode(button);
    EXPECT_TRUE(log.Contains("Showing popup! popup.messagingapp.1")) << "a tap without an app asks for one";
    PopupController::ClosePopup();
    // The first popup needs time to close, and its line must leave the log, or the long press
    // below would pass on the old entry.
    StepSeconds(0.6);
    log.Clear();

    HoldNode(button, 0.7);
    EXPECT_TRUE(log.Contains("Showing popup! popup.messagingapp.1")) << "the long press";
    PopupController::ClosePopup();
    StepSeconds(0.6);

    // With a package stored under this key the same button launches the app and no longer asks for
    // one.
    engine::Prefs::SetString(AppController::kMessagingAppKey, "com.sample.chat");
    AppController::OnClickMessages();
    // Nothing has started 1.1 s after the click, the package has started by 1.3 s, and the fade is
    // over by 1.7 s.
    StepSeconds(1.1);
    EXPECT_TRUE(phone->Succeeded(SimulatedPhone::Call::StartPackage).empty()) << "the screen covers first";
    StepSeconds(0.2);
    EXPECT_EQ(phone->Succeeded(SimulatedPhone::Call::StartPackage),
              std::vector<std::string>{"com.sample.chat"});
    StepSeconds(0.4);
    EXPECT_FALSE(quilby::FadeController::IsFading());

    // The line from the long press is still in the log and would fail the check below.
    log.Clear();
    AppController::SetTransitioning(true);
    AppController::OnHoldMessages();
    EXPECT_FALSE(log.Contains("popup.messagingapp.1")) << "ignored during a transition";
    AppController::SetTransitioning(false);
}

TEST_F(HomeGridStartTest, ALongPressOnAnEmptyTileOffersToAddAChannelThere) {
    StartHome();
    engine::LogCapture log;
    const quilby::EmptyAppHandler* tile = Grid().EmptyChannels(0)[5].Get();
    // The two holds enclose the long press limit: 0.3 s is too short and 0.7 s is enough.
    HoldNode(tile->GetNode(), 0.3);
    EXPECT_FALSE(log.Contains("Asked to add a channel"));
    HoldNode(tile->GetNode(), 0.7);
    EXPECT_TRUE(log.Contains("Asked to add a channel at Grid=0, X=" + std::to_string(tile->xPosition) +
                             ", Y=" + std::to_string(tile->yPosition)));
    EXPECT_TRUE(log.Contains("Showing popup! popup.addchannel"));
}

}  // namespace

namespace {

class HomeSwipeTest : public HomeGridStartTest {
protected:
    // A quick mouse swipe to the left across the middle of the screen, which asks for the next page.
    void SwipeLeft() {
        // The pointer travels 300 units to the left, from 700 to 400, with a frame after each
        // event so that the movement is spread over time. The last wait lets a page turn finish
        // before the caller looks at the page.
        PressMouse({700, 900});
        Step();
        MoveMouse({500, 900});
        Step();
        ReleaseMouse({400, 900});
        Step();
        StepSeconds(0.6);
    }
};

TEST_F(HomeSwipeTest, APopupKeepsThePageUnderItAndClosingItLetsSwipesTurnPagesAgain) {
    StartHome();
    PopupController::ShowPopup("popup.welcome");
    StepSeconds(0.5);
    ASSERT_TRUE(PopupController::IsPopupOpen());
    SwipeLeft();
    EXPECT_EQ(Grid().CurrentGrid(), 0) << "the swipe went under the popup";

    PopupController::ClosePopup();
    StepSeconds(0.5);
    // The same swipe now turns the page, which shows that the popup stopped the first one and not
    // a gesture too weak to count.
    SwipeLeft();
    EXPECT_EQ(Grid().CurrentGrid(), 1);
}

}  // namespace

namespace {

TEST_F(HomeGridStartTest, ThePointerKeepsItsSizeOnScreenWhileTheCameraZoomsIntoATile) {
    StartHome();
    auto* cursor =
        engine::RectTransform::Of(Grid().GetNode()->GetScene()->Root()->Find("Main/Cursors/Cursor"));
    ASSERT_NE(cursor, nullptr);
    // On screen, a cursor's size goes with its scale over the camera's orthographic size.
    auto onScreen = [&] { return cursor->LocalScale().x / quilby::CameraController::GetOrtoSize(); };
    quilby::InputController::RefreshCursorSize();
    const float regular = onScreen();
    quilby::CameraController::ZoomIn({0, 0, 0}, 0.55f);
    StepSeconds(0.7);
    // Both readings follow a refresh. If the zoom halved the orthographic size, the cursor's scale
    // would have to halve too, which keeps the ratio at 1.
    quilby::InputController::RefreshCursorSize();
    EXPECT_NEAR(onScreen() / regular, 1.0f, 0.01f);
}

}  // namespace
