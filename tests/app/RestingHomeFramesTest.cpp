#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <SDL.h>
#include <glm/glm.hpp>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "channels/ChannelController.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "launcher/PopupController.h"
#include "support/ShippedHome.h"

namespace {

using quilby::ChannelController;

// What a node shows: its place on the screen, its size and its colour, compared bit for bit, so that a
// value recomputed into a slightly different float counts as a change.
struct Shown {
    glm::mat4 world{1};
    glm::vec2 size{0};
    glm::vec4 colour{0};
    bool operator==(const Shown& other) const { return std::memcmp(this, &other, sizeof(Shown)) == 0; }
};

// Every active node but those under the ones left out.
void Collect(const engine::Node& node, const std::vector<const engine::Node*>& leftOut,
             std::map<const engine::Node*, Shown>& shown) {
    if (!node.ActiveInHierarchy() || std::find(leftOut.begin(), leftOut.end(), &node) != leftOut.end())
        return;
    Shown own;
    if (const auto* rect = node.GetComponent<engine::RectTransform>()) {
        own.world = rect->WorldMatrix();
        own.size = rect->Size();
    }
    if (const auto* graphic = node.GetComponent<engine::Graphic>()) own.colour = graphic->Color();
    shown[&node] = own;
    for (int index = 0; index < node.ChildCount(); ++index) Collect(*node.Child(index), leftOut, shown);
}

class RestingHomeFramesTest : public testsupport::ShippedHome {
protected:
    // The shipped icons with their effects, GIFs and videos taken out: pictures that stand still.
    static void StillIcons() {
        for (const auto& icon : ChannelController::LoadedAnimations(quilby::CHANNELTYPE::ICON)) {
            for (auto& image : icon->images) {
                image->animationList.clear();
                if (image->isGif || image->isVideo) image->enabled = false;
            }
        }
        quilby::AnimationController::RestartIconAnimations();
    }
};

// A resting home grid with still icons is the same from frame to frame, but for what moves without end:
// the page arrows, which bob, and the clock's separator, which blinks.
TEST_F(RestingHomeFramesTest, StillIconsOnARestingGridShowTheSameFrameAfterFrame) {
    StartHome();
    if (quilby::PopupController::IsPopupOpen()) quilby::PopupController::ClosePopup();
    StillIcons();
    // The start screen's fade and the welcome's slide end meanwhile.
    StepSeconds(3);
    const std::vector<const engine::Node*> endless = {
        NodeAt("Main/GameCanvas/MainView/LeftArrow/Inner"),
        NodeAt("Main/GameCanvas/MainView/RightArrow/Inner"),
        NodeAt("Main/GameCanvas/MainView/ClockBar/Clock/Digits/Separator")};
    const engine::Node* icon =
        NodeAt("Main/GameCanvas/MainView/Pages/Content/Page 0/Grid/ChannelTile/Mask/Icon");
    ASSERT_TRUE(icon && icon->FindDeep("DisplayObject")) << "the icons are not on their tiles";
    for (int frame = 0; frame < 3; ++frame) {
        std::map<const engine::Node*, Shown> before, after;
        Collect(*Scene().Root(), endless, before);
        Step();
        Collect(*Scene().Root(), endless, after);
        EXPECT_EQ(before.size(), after.size()) << "nodes came or went";
        for (const auto& [node, shown] : after) {
            const auto found = before.find(node);
            EXPECT_TRUE(found != before.end() && found->second == shown) << node->Path() << " changed";
        }
    }
}

// What moves there is drawn alone: each frame drawn only where it changed, and held to the whole frame.
TEST_F(RestingHomeFramesTest, ARestingGridDrawsOnlyWhatMovesAndTheSamePixelsAsAWholeFrame) {
    StartHome();
    if (quilby::PopupController::IsPopupOpen()) quilby::PopupController::ClosePopup();
    StillIcons();
    StepSeconds(3);
    engine::Renderer& renderer = *Engine().GetRenderer();
    const glm::ivec2 screen = renderer.OutputSize();
    const long long inPart = renderer.FramesDrawnInPart();
    for (int frame = 0; frame < 8; ++frame) {
        Step();
        long long damaged = 0;
        for (const SDL_Rect& box : renderer.DamageLastFrame())
            damaged += static_cast<long long>(box.w) * box.h;
        EXPECT_LT(damaged * 4, static_cast<long long>(screen.x) * screen.y) << "frame " << frame;
        const auto inParts = renderer.ReadScreen();
        Engine().DrawScene();
        const auto whole = renderer.ReadScreen();
        ASSERT_TRUE(inParts && whole);
        EXPECT_TRUE(inParts->Pixels() == whole->Pixels())
            << "frame " << frame << " differs from the whole frame";
    }
    EXPECT_EQ(renderer.FramesDrawnInPart(), inPart + 8);
}

}  // namespace
