#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/DesktopPhoneBridge.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SimulatedPhone.h"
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
        EXPECT_EQ(&engine::PhoneBridge::Current(), &*phone);
    }
    EXPECT_FALSE(engine::Platform::IsPhone());
}

TEST(PlatformTest, InstallHandsBackTheBridgeItReplaces) {
    auto first = std::make_unique<engine::SimulatedPhone>();
    engine::SimulatedPhone* firstPhone = first.get();
    EXPECT_EQ(engine::PhoneBridge::Install(std::move(first)), nullptr);
    auto replaced = engine::PhoneBridge::Install(std::make_unique<engine::SimulatedPhone>());
    EXPECT_EQ(replaced.get(), firstPhone);
    EXPECT_NE(engine::PhoneBridge::Install(nullptr), nullptr);
    EXPECT_FALSE(engine::Platform::IsPhone());
}

TEST(PlatformTest, DevelopmentOnlyWhenARunAsksForIt) {
    EXPECT_FALSE(engine::Platform::IsDevelopment());
    engine::Platform::SetDevelopment(true);
    EXPECT_TRUE(engine::Platform::IsDevelopment());
    engine::Platform::SetDevelopment(false);
    EXPECT_FALSE(engine::Platform::IsDevelopment());
}

TEST(DesktopPhoneBridgeTest, EveryCallFailsWithAWarning) {
    engine::LogCapture log;
    engine::DesktopPhoneBridge desktop;
    EXPECT_FALSE(desktop.QueryLauncherActivities());
    EXPECT_FALSE(desktop.GetIcon("com.sample.mail"));
    EXPECT_EQ(desktop.StartPackage("com.sample.mail"), engine::PhoneBridge::LaunchStatus::QueryFailed);
    EXPECT_FALSE(desktop.OpenLink("market://details?id=com.sample.mail"));
    EXPECT_FALSE(desktop.RequestReview([](bool) { ADD_FAILURE() << "a desktop has no review to complete"; }));
    desktop.Poll();
    EXPECT_EQ(log.Count("is not available on a desktop"), 5);
}

}  // namespace
