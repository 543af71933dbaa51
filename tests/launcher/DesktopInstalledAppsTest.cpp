/*
 * Checks that the launcher lists and starts the applications of a desktop made up of fixture
 * folders. Tests write desktop entries and icons as files, then have AppController list them or
 * AndroidLinker launch a target. Listing is an explicit step: a changed folder only marks the list
 * as out of date until FindAllApps runs again. Launching starts a real process, so that test waits
 * in real time as well as stepping frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "launcher/AndroidLinker.h"
#include "launcher/AppController.h"
#include "launcher/AppSource.h"
#include "launcher/TextController.h"
#include "settings/SettingsController.h"
#include "support/DesktopFolders.h"
#include "support/GridHomeScreen.h"
#include "support/MediaPictureWriter.h"

namespace {

namespace fs = std::filesystem;
using quilby::AppController;
using quilby::AppSource;
using testsupport::DesktopFolders;

// An opaque 8 by 8 picture without blue. Different red and green values let a test tell which
// version of a file was read.
std::string SolidPng(std::uint8_t red, std::uint8_t green) {
    testsupport::MediaPictureWriter::Png png;
    png.width = png.height = 8;
    png.pixel = [=](int, int) { return testsupport::MediaPictureWriter::Samples{red, green, 0, 255}; };
    return testsupport::MediaPictureWriter::PngBytes(png);
}

// The launcher's scene listing the fixture desktop's applications.
class DesktopInstalledAppsTest : public testsupport::GridHomeScreen {
protected:
    // The source is shared by the whole program, so the destructor puts the sample list back for
    // the tests that follow.
    DesktopInstalledAppsTest() { AppSource::Set(AppSource::Kind::System); }
    ~DesktopInstalledAppsTest() override { AppSource::Set(AppSource::Kind::Sample); }

    // Lies in the second data folder while the entries go in the first, so finding the icon means
    // searching across both. The subfolder must match the one named in the test's index.theme.
    fs::path IconFile() const { return folders_.DataDir(1) / "icons/hicolor/128x128/apps/zebra.png"; }

    DesktopFolders folders_;
};

TEST_F(DesktopInstalledAppsTest, TheAppListHoldsTheDesktopsApplicationsByNameAndDrawsAnIconWhenItShows) {
    DesktopFolders::Write(folders_.DataDir(1) / "icons/hicolor/index.theme",
                          "[Icon Theme]\nDirectories=128x128/apps\n[128x128/apps]\nSize=128\n");
    DesktopFolders::Write(IconFile(), SolidPng(255, 0));
    DesktopFolders::WriteEntry(folders_.DataDir(0), "zebra.desktop",
                               "Name=Zebra\nName[es]=Cebra\nExec=zebra\nIcon=zebra");
    DesktopFolders::WriteEntry(folders_.DataDir(0), "apple.desktop", "Name=apple\nExec=apple");
    ASSERT_FALSE(AppController::IsAppCountAccurate()) << "not listed yet";
    AppController::FindAllApps();
    const auto& apps = AppController::Apps();
    ASSERT_EQ(apps.size(), 2u);
    // In plain byte order "Zebra" would come before "apple", since capitals sort first; this order
    // shows that case is ignored.
    EXPECT_EQ(apps[0]->name, "apple");
    EXPECT_EQ(apps[1]->name, "Zebra");
    EXPECT_EQ(apps[1]->packageName, "zebra.desktop");
    EXPECT_TRUE(AppController::IsAppCountAccurate());

    // Listing drew nothing: the picture the file holds when the row first shows is the one drawn.
    DesktopFolders::Write(IconFile(), SolidPng(0, 255));
    ASSERT_NE(apps[1]->Icon(), nullptr);
    // Byte 1 is the first pixel's green: 0 in the picture written before listing, 255 in the one
    // written after.
    EXPECT_EQ(apps[1]->Icon()->Pixels()[1], 255);
    EXPECT_NE(apps[0]->Icon(), nullptr) << "one without an icon shows the placeholder";

    // Puts time between the listing and the new entry, so that the folder's modification time can
    // differ.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DesktopFolders::WriteEntry(folders_.DataHome(), "mango.desktop", "Name=Mango\nExec=mango");
    EXPECT_FALSE(AppController::IsAppCountAccurate()) << "an applications folder changed";
    quilby::TextController::SetNewLanguage("Spanish", true);
    AppController::FindAllApps();
    ASSERT_EQ(AppController::Apps().size(), 3u);
    EXPECT_EQ(AppController::Apps()[0]->name, "apple");
    // Sorting uses the translated name too: "Zebra" would have come after "Mango".
    EXPECT_EQ(AppController::Apps()[1]->name, "Cebra") << "in the launcher's language";
    EXPECT_EQ(AppController::Apps()[2]->name, "Mango");
}

TEST_F(DesktopInstalledAppsTest, TheSettingsTargetOpensTheLaunchersOwnSettings) {
    StartHome();
    quilby::Channel channel(std::make_shared<quilby::AppInfo>("Settings", "quilby.settings"));
    AppController::SetTransitioning(true);
    // The only launch call in this test. Settings open later, once the transition flag is cleared,
    // so the request is kept rather than dropped.
    quilby::AndroidLinker::LaunchApp(channel);
    StepSeconds(0.5);
    EXPECT_FALSE(quilby::SettingsController::IsOpen()) << "not while the start's transition runs";
    AppController::SetTransitioning(false);
    StepSeconds(3.5);
    EXPECT_TRUE(quilby::SettingsController::IsOpen());
}

TEST_F(DesktopInstalledAppsTest, ATargetOfAKindStartsTheDefaultApplicationOfThatKind) {
    const fs::path out = folders_.Root() / "gallery.txt";
    const fs::path writer = DesktopFolders::WriteArgumentWriter(folders_.Root() / "bin/photos", out);
    // The entry is found through its categories, as the target "quilby.gallery" names no desktop
    // file. No entry is written for the store, so that launch must end in the log message checked
    // below.
    DesktopFolders::WriteEntry(
        folders_.DataDir(0), "photos.desktop",
        "Name=Photos\nExec=" + writer.string() + " gallery\nCategories=Graphics;Photography;");
    engine::LogCapture log;
    quilby::AndroidLinker::LaunchApp(quilby::AppInfo("Gallery", "quilby.gallery"));
    quilby::AndroidLinker::LaunchApp(quilby::AppInfo("Store", "quilby.market"));
    // The program runs on its own, so its file is polled for at most 300 waits of 10 ms, about 3
    // s.
    for (int i = 0; i < 300 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(DesktopFolders::Lines(out).back(), "gallery");
    const auto& started = engine::DesktopApplications::Shared().Processes();
    // Finished processes are collected while frames run, so this wait must step the engine as well
    // as sleep.
    for (int i = 0; i < 300 && !started.Running().empty(); ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started.Running().empty()) << "the linker reaps what it started, frame by frame";
    EXPECT_TRUE(log.Contains("No application found for quilby.market"));
    // A target that names a desktop file gets a different message from a kind without an
    // application.
    quilby::AndroidLinker::LaunchApp(quilby::AppInfo("Gone", "gone.desktop"));
    EXPECT_TRUE(log.Contains("App not found! Perform action? False"));
}

}  // namespace
