/*
 * Hovers and clicks a button placed on the launcher's overlay and checks its scale, outline,
 * sounds and rumbles. MakeButton has to come first in each test, because the other helpers work on
 * the button it stores. It also waits for the start-up sounds and rumble to pass, so that whatever
 * is heard or counted afterwards comes from the button.
 */
#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/playback/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "input/QuilbyButton.h"
#include "support/WiimoteHome.h"

namespace {

using quilby::QuilbyButton;

// A button of the test's own on the launcher's overlay, under the mouse, with a replayed main remote
// (this machine has no Wii Remote) whose output reports show the rumbles.
class QuilbyButtonTest : public testsupport::WiimoteHome {
protected:
    QuilbyButton& MakeButton(bool withOutline, float restScale = 0.8f) {
        Replay({""});
        // Past the remote's arrival rumble and its pause, and the menu's start sounds.
        StepSeconds(1.0);
        // Waits for silence, but for 600 frames at most, so a sound that never ends cannot hang
        // the test.
        for (int frame = 0; frame < 600 && Effects().IsPlaying(); ++frame) Step();
        engine::Node* node = MakeRect(NodeAt("Main/Overlay"), "TestButton", {400, 200});
        node->AddComponent<engine::Image>();
        if (withOutline) node->AddComponent<engine::Outline>()->SetEffectDistance({5, 5});
        // Scale and outline are set before the button component is added, so it finds them as its
        // resting state. The default of 0.8 instead of 1 shows that growth is relative to rest:
        // 0.8 * 1.175 = 0.94.
        engine::RectTransform::Of(node)->SetLocalScale({restScale, restScale, 1});
        button = node->AddComponent<QuilbyButton>();
        Step();
        return *button;
    }
    void Enter() { MoveMouse(CentreOf(button->GetNode())); }
    void Leave() { MoveMouse({20, 20}); }
    float Scale() const { return engine::RectTransform::Of(button->GetNode())->LocalScale().x; }
    glm::vec2 OutlineDistance() const {
        return button->GetNode()->GetComponent<engine::Outline>()->EffectDistance();
    }
    engine::AudioSource& Effects() {
        return *NodeAt("Main/Controllers/Audio/SoundEffects")->GetComponent<engine::AudioSource>();
    }
    int RumblesSent() const {
        int rumbles = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matching reports.
        for (const auto& sent : SentTo(0)) rumbles += sent.hex == "15 01";
        return rumbles;
    }

    // Not owned; it dangles once the node is destroyed, until MakeButton sets it again.
    QuilbyButton* button = nullptr;
};

TEST_F(QuilbyButtonTest, EnterLeaveAndEnterWithinATenthEndsGrownExactlyOnceAndLeavingComesBackToRest) {
    MakeButton(false);
    Enter();
    // Two frames cut each animation short. Growing from a half-finished or already grown scale
    // would overshoot, up to 0.8 * 1.175 * 1.175, about 1.10.
    Step(2);
    Leave();
    Step(2);
    Enter();
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Scale(), 0.8f * 1.175f);
    Leave();
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    EXPECT_FALSE(button->IsBigger());
}

TEST_F(QuilbyButtonTest, AClickOnAGrownButtonPlaysItsSoundAndShrinksItSoALaterLeaveChangesNothing) {
    MakeButton(false).shouldPlayHover = false;
    Enter();
    StepSeconds(0.4);
    ASSERT_FLOAT_EQ(Scale(), 0.8f * 1.175f);
    // Silence here proves that the sound after the tap is the click's.
    EXPECT_FALSE(Effects().IsPlaying()) << "no hover sound asked for";
    TapNode(button->GetNode());
    EXPECT_TRUE(Effects().IsPlaying()) << "the click sound";
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    Leave();
    StepSeconds(0.4);
    // A second shrink would give 0.8 / 1.175, about 0.68.
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
}

TEST_F(QuilbyButtonTest, TheOutlineThickensWhileHoveredAndAButtonWithoutOneOnlyGrows) {
    for (bool withOutline : {true, false}) {
        SCOPED_TRACE(withOutline ? "with an outline" : "without an outline");
        MakeButton(withOutline).shouldOutline = true;
        Enter();
        StepSeconds(0.4);
        EXPECT_FLOAT_EQ(Scale(), 0.8f * 1.175f);
        if (withOutline) {
            EXPECT_EQ(OutlineDistance(), glm::vec2(12, 12));
        }
        Leave();
        StepSeconds(0.4);
        EXPECT_FLOAT_EQ(Scale(), 0.8f);
        if (withOutline) {
            EXPECT_EQ(OutlineDistance(), glm::vec2(5, 5));
        }
        // The second pass replays a remote and makes a button again, so the first pass's are
        // removed, and the Step lets that take effect.
        engine::Destroy(button->GetNode());
        quilby::WiimoteController::ClearWiimotes();
        Step();
    }
}

TEST_F(QuilbyButtonTest, WithGrowthOffItStaysAtRestButStillSoundsAndRumbles) {
    MakeButton(false).shouldGetBigger = false;
    // Taken after MakeButton, so a rumble from the remote's arrival is not counted as the
    // button's.
    const int before = RumblesSent();
    Enter();
    Step();
    EXPECT_TRUE(Effects().IsPlaying()) << "the hover sound";
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
    EXPECT_EQ(RumblesSent(), before + 1);
    Leave();
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Scale(), 0.8f);
}

}  // namespace
