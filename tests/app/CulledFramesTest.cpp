#include <gtest/gtest.h>

#include <string>

#include "app/Gallery.h"
#include "channels/AppHandler.h"
#include "channels/ChannelController.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "launcher/PopupController.h"
#include "settings/SettingsController.h"
#include "support/ShippedHome.h"

namespace {

using quilby::ChannelController;

// What the renderer leaves out of a frame changes no pixel: each screen drawn with and without it.
class CulledFramesTest : public testsupport::ShippedHome {
protected:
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

// Opaque flat panels over other things, one cut by a mask and one on fractional pixels: what lies
// wholly under them is left out, what shows past their edges is not.
TEST_F(CulledFramesTest, WhatOpaquePanelsCoverWhollyIsLeftOutAndNothingElse) {
    engine::Node* root = Scene().Root();
    engine::Node::Create("Camera", root)->AddComponent<engine::Camera>();
    engine::Node* canvas = engine::Node::Create("Canvas", root);
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::RectTransform>();
    const auto add = [](engine::Node* parent, glm::vec2 size, glm::vec2 at, glm::vec4 colour) {
        engine::Node* node = engine::Node::Create("Panel", parent);
        node->AddComponent<engine::RectTransform>()->Place({0.5f, 0.5f}, size, at);
        node->AddComponent<engine::Image>()->SetColor(colour);
        return node;
    };
    add(canvas, {600, 600}, {0, 0}, {1, 0, 0, 1});                 // under the big panel
    add(canvas, {300, 300}, {-450, 0}, {0, 1, 0, 1});              // half past its edge
    add(canvas, {200, 200}, {0, 700}, {0, 0, 1, 1});               // under the masked panel
    add(canvas, {200, 200}, {250, 700}, {1, 0, 1, 1});             // past the mask's edge
    add(canvas, {200, 200}, {0, -700}, {1, 1, 0, 1});              // under a see-through panel
    add(canvas, {800, 800}, {0.3f, 0.7f}, {0.9f, 0.9f, 0.9f, 1});  // fractional edges
    engine::Node* mask = add(canvas, {300, 300}, {0, 700}, {0, 0, 0, 0});
    mask->AddComponent<engine::RectMask>();
    add(mask, {1000, 1000}, {0, 0}, {0.2f, 0.2f, 0.2f, 1});  // cut by the mask to its 300 x 300
    add(canvas, {400, 400}, {0, -700}, {0, 0, 0, 0.5f});
    Step();
    ExpectTheSamePicture("opaque panels");
    EXPECT_GT(leftOut_, 0) << "nothing was covered";
}

}  // namespace
