/*
 * Checks how the current phone bridge decides whether the program counts as running on a phone,
 * and what the desktop's own bridge answers. The installed bridge and the development flag are
 * shared by the whole process, so the tests that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DesktopPhoneBridge.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedPhone.h"
#include "support/DesktopFolders.h"
#include "support/SimulatedPhoneScope.h"

namespace {

TEST(PlatformTest, DesktopUnlessASimulatedPhoneIsInstalled) {
    EXPECT_FALSE(engine::Platform::IsPhone());
    EXPECT_TRUE(engine::Platform::IsDesktop());
    EXPECT_NE(dynamic_cast<engine::DesktopPhoneBridge*>(&engine::PhoneBridge::Current()), nullptr);
    {
        testsupport::SimulatedPhoneScope phone;
        EXPECT_TRUE(engine::Platform::IsPhone());
        EXPECT_FALSE(engine::Platform::IsDesktop());
        // Compares addresses: the current bridge has to be the scope's own phone, not merely some
        // simulated one.
        EXPECT_EQ(&engine::PhoneBridge::Current(), &*phone);
    }
    EXPECT_FALSE(engine::Platform::IsPhone());
}

TEST(PlatformTest, InstallHandsBackTheBridgeItReplaces) {
    auto first = std::make_unique<engine::SimulatedPhone>();
    // Kept because the pointer's owner is moved into Install on the next line.
    engine::SimulatedPhone* firstPhone = first.get();
    // Null, although a desktop bridge was current: the built-in one is not handed over.
    EXPECT_EQ(engine::PhoneBridge::Install(std::move(first)), nullptr);
    auto replaced = engine::PhoneBridge::Install(std::make_unique<engine::SimulatedPhone>());
    EXPECT_EQ(replaced.get(), firstPhone);
    // Installing null takes out the second phone, hands it back and makes the desktop current
    // again.
    EXPECT_NE(engine::PhoneBridge::Install(nullptr), nullptr);
    EXPECT_FALSE(engine::Platform::IsPhone());
}

TEST(PlatformTest, DevelopmentOnlyWhenARunAsksForIt) {
    EXPECT_FALSE(engine::Platform::IsDevelopment());
    engine::Platform::SetDevelopment(true);
    EXPECT_TRUE(engine::Platform::IsDevelopment());
    // Later tests in this process would otherwise still see development switched on.
    engine::Platform::SetDevelopment(false);
    EXPECT_FALSE(engine::Platform::IsDevelopment());
}

TEST(DesktopPhoneBridgeTest, AppsComeFromDesktopEntriesAndThePhonesOwnCallsFailWithAWarning) {
    testsupport::DesktopFolders folders;
    testsupport::DesktopFolders::WriteEntry(folders.DataDir(0), "mail.desktop", "Name=Mail\nExec=mail");
    engine::LogCapture log;
    engine::DesktopPhoneBridge desktop;
    EXPECT_EQ(desktop.QueryLauncherActivities(), std::vector<std::string>{"mail.desktop"});
    EXPECT_EQ(desktop.GetApplicationLabel("mail.desktop"), "Mail");
    EXPECT_FALSE(desktop.GetApplicationLabel("com.sample.mail"));
    EXPECT_FALSE(desktop.GetIcon("mail.desktop")) << "it names no icon";
    EXPECT_EQ(desktop.StartPackage("com.sample.mail"), engine::PhoneBridge::LaunchStatus::NotStarted);
    EXPECT_FALSE(desktop.StartMainSelector("android.intent.category.APP_CONTACTS"));
    EXPECT_FALSE(desktop.OpenLink("market://details?id=com.sample.mail"));
    EXPECT_FALSE(desktop.RequestReview([](bool) { ADD_FAILURE() << "a desktop has no review to complete"; }));
    // Gives a wrongly queued review its chance to complete, which would trip the failure in the
    // callback above.
    desktop.Poll();
    EXPECT_EQ(log.Count("is not available on a desktop"), 3);
}

}  // namespace
