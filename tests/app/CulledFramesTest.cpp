#include <gtest/gtest.h>

#include <string>

#include "app/Gallery.h"
#include "app/MainScene.h"
#include "channels/AppHandler.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Worker.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "support/EngineFixture.h"

namespace {

using quilby::ChannelController;
using quilby::SaveManager;

// What the renderer leaves out of a frame changes no pixel: each screen drawn with and without it.
class CulledFramesTest : public testsupport::EngineFixture {
protected:
    CulledFramesTest() : EngineFixture(270, 480) {}
    ~CulledFramesTest() override { engine::Worker::JoinAll(); }

    void ExpectTheSamePicture(const std::string& screen) {
        engine::Renderer& renderer = *Engine().GetRenderer();
        Engine().DrawScene();
        const auto culled = renderer.ReadScreen();
        const int leftOut = renderer.BatchesLeftOutLastFrame();
        renderer.SetLeavingOut(false);
        Engine().DrawScene();
        const auto whole = renderer.ReadScreen();
        renderer.SetLeavingOut(true);
        ASSERT_TRUE(culled && whole);
        EXPECT_EQ(culled->Pixels(), whole->Pixels()) << screen;
        leftOut_ += leftOut;
    }

    // The first start, to the home grid with the shipped channels.
    void StartHome() {
        ASSERT_TRUE(quilby::MainScene::Build(Scene()));
        StepSeconds(1.5);
        TapNode("Main/GameCanvas/WarningView/PressText");
        for (int frame = 0; frame < 1200 && SaveManager::_instance->isLoadingApps; ++frame) Step();
        ASSERT_FALSE(SaveManager::_instance->isLoadingApps);
        // The start screen fades away.
        StepSeconds(1.2);
    }

    int leftOut_ = 0;
};

TEST_F(CulledFramesTest, TheHomeGridAnOpenChannelAndTheSettingsLookTheSame) {
    StartHome();
    ExpectTheSamePicture("the home grid");
    ASSERT_FALSE(ChannelController::LoadedChannels().empty());
    ChannelController::OpenChannel(*ChannelController::LoadedChannels().front()->appHandler.Get());
    StepSeconds(0.3);
    ExpectTheSamePicture("a channel opening");
    StepSeconds(0.5);
    ExpectTheSamePicture("an open channel");
    EXPECT_GT(leftOut_, 0) << "nothing was left out, so nothing was compared";
    ChannelController::CloseChannel();
    StepSeconds(0.6);
    // The welcome of the first run has come meanwhile.
    if (quilby::PopupController::IsPopupOpen()) quilby::PopupController::ClosePopup();
    quilby::SettingsController::OpenSettings();
    StepSeconds(3.1);
    ExpectTheSamePicture("the settings");
}

TEST_F(CulledFramesTest, TheGalleryLooksTheSame) {
    quilby::Gallery::Build(Scene());
    Step(2);
    ExpectTheSamePicture("the gallery");
    EXPECT_GT(leftOut_, 0) << "nothing was left out, so nothing was compared";
}

}  // namespace
