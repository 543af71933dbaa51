/*
 * Checks what AndroidLinker asks of the phone for each kind of launch target, and what it does
 * when the phone refuses. Its static functions work through the instance in the scene, so the
 * fixtures create that component first and one test leaves it out on purpose. A
 * SimulatedPhoneScope or BridgeScope takes the platform's place while it lives. The simulated
 * phone keeps the calls that succeeded, and the tests compare those lists, the captured log and
 * the engine's quit request. A review request is answered later and needs a Step before its result
 * can be seen.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedPhone.h"
#include "launcher/AndroidLinker.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"
#include "support/SimulatedDesktopBridge.h"
#include "support/SimulatedPhoneScope.h"

namespace {

using engine::SimulatedPhone;
using quilby::AndroidLinker;
using quilby::AppInfo;
using quilby::Channel;
using Call = SimulatedPhone::Call;
using Strings = std::vector<std::string>;

// The linker logs this line when a package is missing, and the last word tells whether a fallback
// was given. Counting the two forms shows how many launches failed and of which kind.
constexpr const char* kNotFoundWithAction = "App not found! Perform action? True";
constexpr const char* kNotFoundWithoutAction = "App not found! Perform action? False";

// The headless engine with the linker in its scene, and a log of the run.
class AndroidLinkerFixture : public testsupport::EngineFixture {
protected:
    AndroidLinkerFixture() {
        linker = engine::Node::Create("Controllers", Scene().Root())->AddComponent<AndroidLinker>();
    }

    static void Start(const std::string& packageName) {
        Channel channel(std::make_shared<AppInfo>("Channel", packageName));
        AndroidLinker::LaunchApp(channel);
    }

    AndroidLinker* linker = nullptr;
    engine::LogCapture log;
};

// On a simulated phone with nothing installed but what a test adds.
class AndroidLinkerPhoneTest : public AndroidLinkerFixture {
protected:
    void Install(const std::string& package) { phone->AddPackage({package, package, "icon"}); }

    testsupport::SimulatedPhoneScope phone;
};

// Two packages are tried in order, then the store page. When the first one is there it starts even
// though the second is installed as well, as the last row shows.
TEST_F(AndroidLinkerPhoneTest, YoutubeFallsBackToTheSecondAppThenTheStorePage_SimulatedPhone) {
    struct Case {
        Strings installed;
        Strings started;
        Strings linksOpened;
    };
    const Case cases[] = {
        {{}, {}, {"market://details?id=com.google.android.youtube"}},
        {{"com.google.android.youtube"}, {"com.google.android.youtube"}, {}},
        {{"com.vanced.android.youtube", "com.google.android.youtube"}, {"com.vanced.android.youtube"}, {}},
    };
    for (const Case& c : cases) {
        // Each row gets its own phone, which takes over from the fixture's one while it lives, so
        // neither packages nor calls carry over to the next row.
        testsupport::SimulatedPhoneScope freshPhone;
        for (const std::string& package : c.installed) freshPhone->AddPackage({package, package, "icon"});
        Start("quilby.youtube");
        EXPECT_EQ(freshPhone->Succeeded(Call::StartPackage), c.started);
        EXPECT_EQ(freshPhone->Succeeded(Call::OpenLink), c.linksOpened);
    }
    EXPECT_EQ(log.Count(kNotFoundWithAction), 3);  // twice with nothing installed, once with the second app
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerPhoneTest, SpecialTargetsOpenPhoneFunctions_SimulatedPhone) {
    struct Case {
        const char* target;
        Call call;
        const char* argument;
        bool quits;
    };
    const Case cases[] = {
        {"quilby.contacts", Call::StartMainSelector, "android.intent.category.APP_CONTACTS", false},
        {"quilby.messaging", Call::StartMainSelector, "android.intent.category.APP_MESSAGING", false},
        {"quilby.gallery", Call::StartMainSelector, "android.intent.category.APP_GALLERY", false},
        {"quilby.market", Call::StartMainSelector, "android.intent.category.APP_MARKET", false},
        {"quilby.disc", Call::OpenLink, "market://details?id=org.dolphinemu.dolphinemu", false},
        {"quilby.settings", Call::StartIntentAction, "android.settings.HOME_SETTINGS", true},
    };
    // The phone is new for each row but the engine is shared, so the one target that asks to quit
    // stands last; a quit request left by it would fail a row that expects none.
    for (const Case& c : cases) {
        auto fresh = SimulatedPhone::WithSampleApps();
        testsupport::SimulatedPhoneScope samplePhone(std::move(fresh));
        Start(c.target);
        EXPECT_EQ(samplePhone->Succeeded(c.call), Strings{c.argument}) << c.target;
        EXPECT_EQ(samplePhone->Succeeded(Call::Quit).size(), c.quits ? 1u : 0u) << c.target;
        EXPECT_EQ(Engine().QuitRequested(), c.quits) << c.target;
    }
}

TEST_F(AndroidLinkerPhoneTest, DiscAppStartsWhenInstalled_SimulatedPhone) {
    Install("org.dolphinemu.dolphinemu");
    Start("quilby.disc");
    EXPECT_EQ(phone->Succeeded(Call::StartPackage), Strings{"org.dolphinemu.dolphinemu"});
    EXPECT_TRUE(phone->Succeeded(Call::OpenLink).empty());
}

TEST_F(AndroidLinkerPhoneTest, UninstalledPackageLogsWhetherAnActionRuns_SimulatedPhone) {
    Start("com.sample.missing");
    EXPECT_TRUE(log.Contains(kNotFoundWithoutAction));

    int actions = 0;
    AndroidLinker::LaunchApp("com.sample.missing", [&] { ++actions; });
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(log.Contains(kNotFoundWithAction));

    // With true the package's store page is the action, with false there is none. Together with
    // the first Start that makes two lines ending in False but only a single link.
    AndroidLinker::LaunchApp("com.sample.missing", true);
    AndroidLinker::LaunchApp("com.sample.missing", false);
    EXPECT_EQ(phone->Succeeded(Call::OpenLink), Strings{"market://details?id=com.sample.missing"});
    EXPECT_EQ(log.Count(kNotFoundWithoutAction), 2);
}

TEST_F(AndroidLinkerPhoneTest, InstalledPackageStartsWithoutItsAction_SimulatedPhone) {
    Install("com.sample.mail");
    bool fallback = false;
    AndroidLinker::LaunchApp("com.sample.mail", [&] { fallback = true; });
    Start("com.sample.mail");
    EXPECT_FALSE(fallback);
    EXPECT_EQ(phone->Succeeded(Call::StartPackage), (Strings{"com.sample.mail", "com.sample.mail"}));
    EXPECT_FALSE(log.Contains("App not found!"));
}

TEST_F(AndroidLinkerPhoneTest, FailingBridgeCallsAreLoggedAndTheCallerGoesOn_SimulatedPhone) {
    // The launch intent cannot even be asked for: no fallback runs.
    phone->SetFailing(Call::StartPackage);
    bool fallback = false;
    // A failed call differs from a missing package: whether the app is there stays unknown, so
    // neither the action nor the not found line follows.
    AndroidLinker::LaunchApp("com.sample.mail", [&] { fallback = true; });
    EXPECT_FALSE(fallback);
    EXPECT_FALSE(log.Contains("App not found!"));
    EXPECT_TRUE(log.Contains("Simulated phone: StartPackage com.sample.mail failed"));

    // Home settings that would not open leave the launcher running.
    phone->SetFailing(Call::StartIntentAction);
    AndroidLinker::OpenPhoneLauncherSettings();
    // Home settings that do open lead to a quit, as the quilby.settings row shows. After a failed
    // call a quit would leave the user with neither the settings nor the launcher.
    EXPECT_TRUE(phone->Succeeded(Call::Quit).empty());
    EXPECT_FALSE(Engine().QuitRequested());

    // A store page that would not open after a failed start.
    phone->SetFailing(Call::StartPackage, false);
    phone->SetFailing(Call::OpenLink);
    // StartPackage answers again, so the missing package is noticed and the fallback to the store
    // page is reached, where the link then fails.
    Start("quilby.disc");
    EXPECT_TRUE(
        log.Contains("Simulated phone: OpenLink market://details?id=org.dolphinemu.dolphinemu failed"));

    phone->SetFailing(Call::StartMainSelector);
    AndroidLinker::OpenGallery();
    EXPECT_TRUE(
        log.Contains("Simulated phone: StartMainSelector android.intent.category.APP_GALLERY failed"));
    Step();
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerPhoneTest, GeneralSettingsStayInTheLauncher_SimulatedPhone) {
    phone->AddIntentAction("android.settings.SETTINGS");
    AndroidLinker::OpenPhoneGeneralSettings();
    EXPECT_EQ(phone->Succeeded(Call::StartIntentAction), Strings{"android.settings.SETTINGS"});
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerPhoneTest, PackagesPermissionIsAskedOnlyWhenNotGranted_SimulatedPhone) {
    AndroidLinker::CheckPackagesPerm();
    EXPECT_EQ(phone->Succeeded(Call::RequestPermission), Strings{"android.permission.QUERY_ALL_PACKAGES"});

    phone->GrantPermission("android.permission.QUERY_ALL_PACKAGES");
    AndroidLinker::CheckPackagesPerm();
    // A check that fails is no reason to ask. Of the three calls only the first, made before the
    // grant, may reach RequestPermission.
    phone->SetFailing(Call::IsPermissionGranted);
    AndroidLinker::CheckPackagesPerm();
    EXPECT_EQ(phone->Succeeded(Call::RequestPermission).size(), 1u);
}

TEST_F(AndroidLinkerPhoneTest, RestartWritesPrefsThenRestartsTheOwnPackage_SimulatedPhone) {
    // The own package comes from this layout property; without it com.quilby.launcher is used, as
    // the log line of the failed restart shows.
    testsupport::ReadLayoutProperties(*linker, R"({"ownPackageId": "com.example.home"})");
    engine::Prefs::SetInt("Scale", 2);
    AndroidLinker::RestartApp();
    EXPECT_EQ(phone->Succeeded(Call::Restart), Strings{"com.example.home"});
    // The preferences must be on disk before the process goes away, or the new scale would be lost
    // with it.
    EXPECT_TRUE(std::filesystem::exists(engine::Prefs::File()));
    EXPECT_TRUE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerPhoneTest, FailedRestartKeepsTheLauncherRunning_SimulatedPhone) {
    phone->SetFailing(Call::Restart);
    AndroidLinker::RestartApp();
    EXPECT_TRUE(log.Contains("Simulated phone: Restart com.quilby.launcher failed"));
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerPhoneTest, ReviewLaunchesWhenTheRequestCompletes_SimulatedPhone) {
    AndroidLinker::OpenQuickReview();
    EXPECT_TRUE(phone->Succeeded(Call::LaunchReview).empty());  // the store answers later
    Step();
    EXPECT_EQ(phone->Succeeded(Call::LaunchReview).size(), 1u);
    EXPECT_TRUE(phone->Succeeded(Call::OpenLink).empty());
    EXPECT_FALSE(log.Contains("Error opening Quick Review!"));
}

TEST_F(AndroidLinkerPhoneTest, ReviewFailuresOpenTheOwnStorePage_SimulatedPhone) {
    testsupport::ReadLayoutProperties(*linker, R"({"ownPackageId": "com.example.home"})");
    // The request itself goes through and only its completion fails, so the error comes with the
    // next Step, is logged and leads to the store page.
    phone->SetFailing(Call::CompleteReview);
    AndroidLinker::OpenQuickReview();
    Step();
    EXPECT_TRUE(log.Contains("Error opening Quick Review!"));
    EXPECT_EQ(phone->Succeeded(Call::OpenLink), Strings{"market://details?id=com.example.home"});

    // A request that cannot be made opens the page at once, without the error line.
    testsupport::ReadLayoutProperties(*linker, R"({"ownStoreLink": "https://store.example/home"})");
    phone->SetFailing(Call::RequestReview);
    AndroidLinker::OpenQuickReview();
    // The link of the first half is still in the list, hence back(). No Step lies in between, so
    // the page opened at once, and ownStoreLink was taken instead of the address built from the
    // package id.
    EXPECT_EQ(phone->Succeeded(Call::OpenLink).back(), "https://store.example/home");
    EXPECT_EQ(log.Count("Error opening Quick Review!"), 1);
    EXPECT_TRUE(phone->Succeeded(Call::LaunchReview).empty());
}

TEST_F(AndroidLinkerPhoneTest, DevelopmentEnvironmentMakesNoPhoneCalls_SimulatedPhone) {
    engine::Platform::SetDevelopment(true);
    Start("quilby.market");
    Start("com.sample.mail");
    AndroidLinker::CheckPackagesPerm();
    AndroidLinker::OpenQuickReview();
    AndroidLinker::RestartApp();
    // The flag is set through a static function and not on the fixture, so it is put back before
    // the test ends. In development a restart still saves the preferences but neither restarts nor
    // quits.
    engine::Platform::SetDevelopment(false);
    EXPECT_TRUE(phone->Calls().empty());
    EXPECT_TRUE(std::filesystem::exists(engine::Prefs::File()));
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerFixture, DesktopBridgeReceivesNothing) {
    // A strict mock fails the test on a call without an expectation, and none is set, so this line
    // alone checks that no target reaches the desktop bridge.
    testsupport::BridgeScope<::testing::StrictMock<testsupport::SimulatedDesktopBridge>> desktop;
    for (const char* target : {"quilby.contacts", "quilby.youtube", "quilby.messaging", "quilby.gallery",
                               "quilby.settings", "quilby.disc", "quilby.market", "com.sample.mail"})
        Start(target);
    AndroidLinker::LaunchApp("com.sample.mail", true);
    AndroidLinker::LaunchIntent("android.settings.SETTINGS", true);
    AndroidLinker::CheckPackagesPerm();
    AndroidLinker::OpenQuickReview();
    Step();
    EXPECT_FALSE(log.Contains("App not found!"));
    EXPECT_FALSE(Engine().QuitRequested());
}

TEST_F(AndroidLinkerFixture, RestartOnADesktopWritesPrefsAndQuits) {
    testsupport::BridgeScope<::testing::StrictMock<testsupport::SimulatedDesktopBridge>> desktop;
    engine::Prefs::SetInt("Scale", 2);
    // The preferences are saved and the quit is requested without a call to the bridge, which the
    // strict mock would report.
    AndroidLinker::RestartApp();
    EXPECT_TRUE(std::filesystem::exists(engine::Prefs::File()));
    EXPECT_TRUE(Engine().QuitRequested());
}

// There is no fixture here and so no linker. The functions must warn and return; OpenMarket is
// reported as LaunchCategory because it goes through that function.
TEST(AndroidLinkerWithoutInstanceTest, OperationsWarnAndDoNothing_SimulatedPhone) {
    testsupport::SimulatedPhoneScope phone;
    engine::LogCapture log;
    AndroidLinker::OpenMarket();
    AndroidLinker::RestartApp();
    EXPECT_TRUE(phone->Calls().empty());
    EXPECT_TRUE(log.Contains("AndroidLinker.LaunchCategory: there is no AndroidLinker"));
    EXPECT_TRUE(log.Contains("AndroidLinker.RestartApp: there is no AndroidLinker"));
}

}  // namespace
