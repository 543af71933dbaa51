#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/AppHandler.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Worker.h"
#include "engine/media/Texture.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using quilby::ChannelController;
using quilby::PopupController;
using quilby::SaveManager;

// The launcher's first start on a fresh phone, as the user meets it: the start screen, the tap, the
// progress of the loading, the home grid with the shipped channels, and the welcome message. Each step
// leaves a screenshot in the test's folder.
class FirstRunTest : public testsupport::EngineFixture {
protected:
    FirstRunTest() : EngineFixture(270, 480) { built_ = quilby::MainScene::Build(Scene()); }
    ~FirstRunTest() override { engine::Worker::JoinAll(); }

    engine::Node* Find(const char* path) { return Scene().Root()->Find(path); }
    bool Shown(const char* path) {
        engine::Node* node = Find(path);
        return node && node->ActiveInHierarchy();
    }
    std::string TextAt(const char* path) { return Scene().Root()->Find<engine::Text>(path)->GetText(); }

    // The frame drawn next, saved as a picture of the step.
    fs::path Screenshot(const std::string& name) {
        fs::path path = shots / (name + ".png");
        Engine().ScreenshotAfterDraw(path);
        Step();
        return path;
    }
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 1200) {
        for (int frame = 0; frame < maxFrames && !condition(); ++frame) Step();
        return condition();
    }

    bool built_ = false;
    testsupport::TempDir shots;
};

TEST_F(FirstRunTest, FromAnEmptyDataFolderToTheHomeGridAndTheWelcome) {
    ASSERT_TRUE(built_);
    engine::LogCapture log;
    Step();
    EXPECT_FALSE(fs::is_empty(SaveManager::SAVE_FOLDER_CHANNELS))
        << "the first run copied the shipped channels";

    StepSeconds(1.5);
    EXPECT_TRUE(Shown("Main/GameCanvas/WarningView"));
    EXPECT_TRUE(Shown("Main/GameCanvas/WarningView/PressText"));
    EXPECT_FALSE(Shown("Main/GameCanvas/WarningView/ProgressBar"));
    EXPECT_TRUE(fs::is_regular_file(Screenshot("1-start")));

    TapNode("Main/GameCanvas/WarningView/PressText");
    ASSERT_TRUE(StepUntil([this] { return !TextAt("Main/GameCanvas/WarningView/ChannelNumber").empty(); }));
    EXPECT_TRUE(Shown("Main/GameCanvas/WarningView/ProgressBar"));
    EXPECT_FALSE(Shown("Main/GameCanvas/WarningView/PressText"));
    EXPECT_TRUE(std::regex_match(TextAt("Main/GameCanvas/WarningView/ChannelNumber"), std::regex("[1-7]/7")));
    Screenshot("2-loading");

    ASSERT_TRUE(StepUntil([] { return !SaveManager::_instance->isLoadingApps; }));
    EXPECT_EQ(TextAt("Main/GameCanvas/WarningView/ChannelNumber"), "7/7");
    const auto& placed = ChannelController::LoadedChannels();
    ASSERT_EQ(placed.size(), 7u);
    for (const auto& channel : placed) {
        SCOPED_TRACE(channel->info->name);
        EXPECT_TRUE(channel->appHandler) << "the channel has its tile";
        ASSERT_NE(channel->IconAnimationLink(), nullptr);
        ASSERT_NE(channel->BannerAnimationLink(), nullptr);
    }

    // The fade covers the change of screens, the welcome comes with the main menu. The first page's
    // icons are decoded by the time the grid shows; a banner waits until its channel opens.
    StepSeconds(1.3);
    for (const auto& channel : placed) {
        SCOPED_TRACE(channel->info->name);
        EXPECT_TRUE(channel->IconAnimationLink()->FinishedLoading());
        EXPECT_FALSE(channel->BannerAnimationLink()->FinishedLoading());
    }
    EXPECT_TRUE(Shown("Main/GameCanvas/MainView"));
    EXPECT_FALSE(Shown("Main/GameCanvas/WarningView"));
    EXPECT_FALSE(PopupController::IsPopupOpen());
    StepSeconds(2.0);
    ASSERT_TRUE(PopupController::IsPopupOpen());
    EXPECT_TRUE(log.Contains("Showing popup! popup.welcome"));
    EXPECT_EQ(engine::Prefs::GetInt("FirstTimeOpening", 1), 0);
    EXPECT_EQ(engine::Prefs::GetInt("FixedQuilbyShop", 0), 0)
        << "the first run leaves the shop fix-up for later";
    Screenshot("3-welcome");

    TapNode(PopupController::_instance->CurrentPopup()->Find("Middle/Elements/Button_OK"));
    StepSeconds(0.5);
    EXPECT_FALSE(PopupController::IsPopupOpen());
    const fs::path home = Screenshot("4-home");
    const auto shot = engine::Texture::Load(home);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), 270);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
