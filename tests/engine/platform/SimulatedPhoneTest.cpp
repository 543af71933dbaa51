/*
 * Checks the simulated phone that stands in for Android's package manager, intents and review
 * prompt. Tests describe a phone by adding packages, categories and actions, then call it as the
 * engine would and compare the answers with its call record and its log. SetFailing makes one kind
 * of call fail until it is switched off again, whatever the phone contains. Reviews are the one
 * delayed answer: they arrive through Poll.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/platform/SimulatedPhone.h"

namespace {

using engine::SimulatedPhone;
using Call = SimulatedPhone::Call;
using Status = engine::PhoneBridge::LaunchStatus;

// Starts each test with four packages: two ordinary ones, one without a launch intent, and one
// that has an intent but fails to start. Their order matters, since the launcher list keeps it.
class SimulatedPhoneTest : public ::testing::Test {
protected:
    SimulatedPhoneTest() {
        phone.AddPackage({"com.sample.mail", "Mail", "mail-icon"});
        phone.AddPackage({"com.sample.service", "Service", "", /*hasLaunchIntent=*/false});
        phone.AddPackage({"com.sample.broken", "Broken", "broken-icon", true, /*canStart=*/false});
        phone.AddPackage({"com.sample.maps", "Maps", "maps-icon"});
    }

    SimulatedPhone phone;
    // Exists before the constructor's body runs, so it also captures what adding the packages may
    // log.
    engine::LogCapture log;
};

TEST_F(SimulatedPhoneTest, PackageManagerListsLaunchablePackagesInOrder) {
    // The service is left out for want of a launch intent. The broken package stays in, because
    // its fault shows only when it is started.
    EXPECT_EQ(phone.QueryLauncherActivities(),
              (std::vector<std::string>{"com.sample.mail", "com.sample.broken", "com.sample.maps"}));
    EXPECT_EQ(phone.GetApplicationLabel("com.sample.maps"), "Maps");
    EXPECT_EQ(phone.GetIcon("com.sample.mail"), "mail-icon");
    // A package added again replaces the first, at the end of the list.
    phone.AddPackage({"com.sample.mail", "Post", "post-icon"});
    EXPECT_EQ(phone.QueryLauncherActivities()->back(), "com.sample.mail");
    EXPECT_EQ(phone.GetApplicationLabel("com.sample.mail"), "Post");
}

TEST_F(SimulatedPhoneTest, PackageManagerFailuresAreLoggedAndGiveNothing) {
    EXPECT_FALSE(phone.GetApplicationLabel("com.sample.missing"));
    EXPECT_FALSE(phone.GetIcon("com.sample.service"));  // no icon
    phone.SetFailing(Call::QueryLauncherActivities);
    EXPECT_FALSE(phone.QueryLauncherActivities());
    EXPECT_TRUE(
        log.Contains("Simulated phone: GetApplicationLabel com.sample.missing failed: no such package"));
    EXPECT_TRUE(log.Contains("Simulated phone: GetIcon com.sample.service failed: no icon"));
    EXPECT_TRUE(log.Contains("Simulated phone: QueryLauncherActivities failed"));
    // A failure lasts until it is lifted; the packages themselves were untouched, so the list is
    // back at once.
    phone.SetFailing(Call::QueryLauncherActivities, false);
    EXPECT_TRUE(phone.QueryLauncherActivities());
}

TEST_F(SimulatedPhoneTest, StartPackageOutcomes) {
    struct Case {
        const char* package;
        Status status;
    };
    const Case cases[] = {
        {"com.sample.mail", Status::Started},
        {"com.sample.missing", Status::NotStarted},
        {"com.sample.service", Status::NotStarted},
        {"com.sample.broken", Status::NotStarted},
    };
    for (const Case& c : cases) EXPECT_EQ(phone.StartPackage(c.package), c.status) << c.package;
    phone.SetFailing(Call::StartPackage);
    // The same package started a moment ago. QueryFailed sets a call that itself failed apart from
    // a package that cannot be started.
    EXPECT_EQ(phone.StartPackage("com.sample.mail"), Status::QueryFailed);

    EXPECT_EQ(phone.Succeeded(Call::StartPackage), std::vector<std::string>{"com.sample.mail"});
    // Refused calls are recorded too: four from the table and one made to fail. Adding packages
    // does not count.
    EXPECT_EQ(phone.Calls().size(), 5u);
    EXPECT_TRUE(log.Contains("Simulated phone: StartPackage com.sample.mail"));
    EXPECT_TRUE(log.Contains("Simulated phone: StartPackage com.sample.missing failed: no launch intent"));
}

TEST_F(SimulatedPhoneTest, OnlyKnownCategoriesAndActionsResolve) {
    phone.AddCategory("android.intent.category.APP_GALLERY");
    phone.AddIntentAction("android.settings.SETTINGS");
    EXPECT_TRUE(phone.StartMainSelector("android.intent.category.APP_GALLERY"));
    EXPECT_FALSE(phone.StartMainSelector("android.intent.category.APP_MARKET"));
    EXPECT_TRUE(phone.StartIntentAction("android.settings.SETTINGS"));
    EXPECT_FALSE(phone.StartIntentAction("android.settings.HOME_SETTINGS"));
    // The category is still known, so this refusal comes from the forced failure alone, and the
    // record below keeps a single success.
    phone.SetFailing(Call::StartMainSelector);
    EXPECT_FALSE(phone.StartMainSelector("android.intent.category.APP_GALLERY"));
    EXPECT_EQ(phone.Succeeded(Call::StartMainSelector),
              std::vector<std::string>{"android.intent.category.APP_GALLERY"});
}

TEST_F(SimulatedPhoneTest, ReviewRequestCompletesAtTheNextPoll) {
    std::vector<bool> completions;
    auto record = [&](bool completed) { completions.push_back(completed); };
    ASSERT_TRUE(phone.RequestReview(record));
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(phone.RequestReview(record));  // one at a time
    // The first poll delivers the result and the second must deliver nothing, which leaves one
    // entry in completions.
    phone.Poll();
    phone.Poll();
    EXPECT_EQ(completions, std::vector<bool>{true});

    // Here the request is still accepted and the failure shows up later, as false passed to the
    // callback.
    phone.SetFailing(Call::CompleteReview);
    ASSERT_TRUE(phone.RequestReview(record));
    phone.Poll();
    EXPECT_EQ(completions, (std::vector<bool>{true, false}));

    // Now the request itself is refused, so nothing may be left waiting for a poll.
    phone.SetFailing(Call::RequestReview);
    EXPECT_FALSE(phone.RequestReview(record));
    EXPECT_FALSE(phone.ReviewPending());
}

TEST(SimulatedPhoneSamplesTest, SampleAppsHaveLabelsAndRoundedIcons) {
    auto phone = SimulatedPhone::WithSampleApps();
    auto packages = phone->QueryLauncherActivities();
    ASSERT_TRUE(packages);
    EXPECT_GE(packages->size(), 12u);
    EXPECT_NE(std::find(packages->begin(), packages->end(), "com.google.android.youtube"), packages->end());
    for (const std::string& package : *packages) {
        // A missing label is turned into an empty one, so both fail the same check.
        EXPECT_FALSE(phone->GetApplicationLabel(package).value_or("").empty()) << package;
        // A missing icon becomes empty bytes, which Decode refuses; the assertion then stops the
        // test before the null texture is used.
        auto icon = engine::Texture::Decode(phone->GetIcon(package).value_or(""));
        ASSERT_TRUE(icon) << package;
        EXPECT_EQ(icon->Width(), 128);
        EXPECT_EQ(icon->Pixel(0, 0).a, 0) << package << ": the corners are cut off";
        // Column 64 is the middle of the 128, so ten rows down lies within the rounded shape and
        // has to be opaque.
        EXPECT_EQ(icon->Pixel(64, 10).a, 255) << package;
    }
    EXPECT_TRUE(phone->StartMainSelector("android.intent.category.APP_MARKET"));
    EXPECT_TRUE(phone->StartIntentAction("android.settings.HOME_SETTINGS"));
    EXPECT_EQ(phone->IsPermissionGranted("android.permission.QUERY_ALL_PACKAGES"), false);
}

}  // namespace
