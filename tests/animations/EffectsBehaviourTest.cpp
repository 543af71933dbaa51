/*
 * Plays effects frame by frame on a stage of layers and display objects and reads the results from
 * the components they drive: position, scale, rotation, texture rectangle, colour, and the shadow
 * or outline copies. A test adds holders and effects, moves the clock with Frame or PlayTo, and
 * compares. The clock runs on within a test, so tests that run several cases place their windows
 * relative to Time() and swap in a new holder and effect. Typed tests run the same checks on
 * shadow and outline. The last test leaves the stage and checks the catalogue itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimationLister.h"
#include "animations/FadeInAnimation.h"
#include "animations/FadeOutAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/OutlineAnimation.h"
#include "animations/PathAnimation.h"
#include "animations/RotationAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/ShadowAnimation.h"
#include "animations/SizeAnimation.h"
#include "engine/core/Log.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "support/EffectsStage.h"

namespace {

using namespace quilby;

class EffectsBehaviourTest : public testsupport::EffectsStage {};

TEST_F(EffectsBehaviourTest, WindowIsOpenStrictlyBetweenItsEnds) {
    AddHolder(holders);
    auto& move = AddEffect<MovementAnimation>(layer, 1, 3);
    // The placeholder at index 0 makes the index a frame number: at 60 frames a second, active[60]
    // is the state at 1.0 and active[180] the state at 3.0.
    std::vector<bool> active{false};
    while (Time() < 4) {
        Frame();
        active.push_back(move.isActive);
    }
    EXPECT_FALSE(active[59]);
    EXPECT_FALSE(active[60]) << "at exactly 1.0";
    EXPECT_TRUE(active[61]);
    EXPECT_TRUE(active[179]);
    EXPECT_FALSE(active[180]) << "at exactly 3.0";
    EXPECT_FALSE(active[200]);
}

TEST_F(EffectsBehaviourTest, LoopingWindowRepeatsAfterItsDelay) {
    AddHolder(holders);
    auto& move = AddEffect<MovementAnimation>(layer, 1, 3);
    move.loops = true;
    move.loopDelay = 1;
    struct Sample {
        float time;
        bool active;
    };
    // The window lasts 2 and the delay 1, so it comes round every 3 seconds: it opens just after
    // 1, 4 and 7 and is closed again at 3, 6 and 9. At 7.5 the time maps back to 7.5 - 6 = 1.5,
    // inside the window.
    const std::vector<Sample> samples{{0.5f, false}, {1, false},   {2, true},    {3, false},    {3.5f, false},
                                      {4, false},    {4.5f, true}, {6, false},   {6.5f, false}, {7.5f, true},
                                      {8.9f, true},  {9, false},   {9.5f, false}};
    for (const Sample& sample : samples) {
        PlayTo(sample.time);
        EXPECT_EQ(move.isActive, sample.active) << "at " << sample.time;
    }
    // A frozen clock (-1) stays before the window rather than wrapping into it.
    EXPECT_FALSE(move.IsInTime(-1));
    EXPECT_FLOAT_EQ(move.GetTimelineTime(-1, true), -1);
}

TEST_F(EffectsBehaviourTest, StoppingCompletesTheTweensAtTheEndValues) {
    engine::Node* node = AddHolder(holders, {10, 20});
    auto& move = AddEffect<MovementAnimation>(layer, 0, 2);
    move.finalPosition = {300, -50, 0};
    auto& size = AddEffect<SizeAnimation>(layer, 0, 2);
    size.finalSize = {2, 3, 1};
    PlayTo(0.5f);
    auto* rect = node->GetComponent<engine::RectTransform>();
    // Between start and target at 0.5 of 2 seconds, so the end values further down come from
    // stopping and not from a finished tween.
    EXPECT_GT(rect->LocalPosition().x, 10);
    EXPECT_LT(rect->LocalPosition().x, 300);
    EXPECT_EQ(move.animationTweens.size(), 1u);

    // The layer leaves the screen early.
    move.Stop();
    size.Stop();
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(300, -50, 0));
    EXPECT_EQ(rect->LocalScale(), glm::vec3(2, 3, 1));
    EXPECT_TRUE(move.animationTweens.empty());
    EXPECT_FALSE(move.isActive);
}

TEST_F(EffectsBehaviourTest, RotationModesTurnByTheDifferenceOrTheShortestWay) {
    struct Case {
        RotationMode mode;
        float turned;
        float endAngle;
    };
    for (const Case& c : {Case{RotationMode::ALWAYS_RIGHT, 720, 720}, Case{RotationMode::SHORTEST, 0, 0}}) {
        holders.clear();
        layer.animationList.clear();
        engine::Node* node = AddHolder(holders);
        auto& rotate = AddEffect<RotationAnimation>(layer, Time(), Time() + 2);
        rotate.finalRotation = {0, 0, 720};
        rotate.rotationMode = c.mode;
        // An ease that overshoots would turn back and add to the sum of steps below, so the turn
        // is linear.
        rotate.ease = engine::Ease::Linear;
        auto* rect = node->GetComponent<engine::RectTransform>();
        float turned = 0;
        float previous = rect->LocalEulerAngles().z;
        const float end = rotate.endTime + 0.1f;
        while (Time() < end) {
            Frame();
            // The steps are summed because the end alone cannot tell the modes apart as an
            // orientation: 720 and 0 look the same. ALWAYS_RIGHT passes through two full turns,
            // SHORTEST finds no difference and stays still.
            turned += std::abs(rect->LocalEulerAngles().z - previous);
            previous = rect->LocalEulerAngles().z;
        }
        EXPECT_NEAR(turned, c.turned, 0.5f) << static_cast<int>(c.mode);
        EXPECT_NEAR(previous, c.endAngle, 0.01f);
    }
}

TEST_F(EffectsBehaviourTest, LoopingFullTurnTurnsAgainInEveryWindow) {
    struct Case {
        RotationMode mode;
        bool turnsEveryWindow;
    };
    for (const Case& c : {Case{RotationMode::ALWAYS_RIGHT, true}, Case{RotationMode::SHORTEST, false}}) {
        holders.clear();
        layer.animationList.clear();
        const float start = Time();
        engine::Node* node = AddHolder(holders);
        auto& rotate = AddEffect<RotationAnimation>(layer, start, start + 1);
        rotate.finalRotation = {0, 0, 360};
        rotate.rotationMode = c.mode;
        rotate.ease = engine::Ease::Linear;
        rotate.loops = true;
        rotate.loopDelay = 0.5f;
        auto* rect = node->GetComponent<engine::RectTransform>();
        // Windows open at start, start + 1.5 and start + 3.
        for (int window = 0; window < 3; ++window) {
            const float windowStart = start + 1.5f * static_cast<float>(window);
            // 0.6 into a window of 1 second is 0.6 * 360 = 216 degrees, which lies between the
            // bounds 180 and 270. The first window starts from 0; the later ones must turn again
            // although the layer already stands at a full turn.
            PlayTo(windowStart + 0.6f);
            // Read as an orientation, so a turn left at 360 reads 0 and a start at 360 passes no 180.
            const float seen = std::fmod(rect->LocalEulerAngles().z, 360.f);
            if (c.turnsEveryWindow) {
                EXPECT_GT(seen, 180) << "window " << window;
                EXPECT_LT(seen, 270) << "window " << window;
            } else {
                // A turn to 360 is no turn at all by the shortest way.
                EXPECT_NEAR(seen, 0, 0.01f) << "window " << window;
            }
        }
        rotate.Stop();
    }
}

TEST_F(EffectsBehaviourTest, CubicBezierPathNeedsItsPointsInThrees) {
    engine::Node* node = AddHolder(holders, {10, 20});
    auto* rect = node->GetComponent<engine::RectTransform>();
    auto& path = AddEffect<PathAnimation>(layer, 0, 2);
    path.pathType = engine::PathType::CubicBezier;
    // Four points do not divide into threes. Once the last is popped, the three left are the
    // waypoint (200, 20) followed by its two control points.
    path.positions = {{200, 20}, {10, 120}, {200, 120}, {400, 20}};

    engine::LogCapture log;
    PlayTo(1);
    // The refused path still counts as started: the window is open, but there is no tween and the
    // layer has not moved.
    EXPECT_TRUE(path.isActive);
    EXPECT_TRUE(path.animationTweens.empty());
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(10, 20, 0));
    EXPECT_TRUE(log.Contains("takes its points in threes, not 4"));
    // Ends the refused run, so the next frame can start the effect afresh with the new points and
    // window.
    path.Stop();

    // One curve from where the layer stands to the waypoint, bent up by its two control points.
    path.positions.pop_back();
    path.startTime = Time();
    path.endTime = Time() + 2;
    Frame();
    const glm::vec3 first = rect->LocalPosition();
    EXPECT_NEAR(first.x, 10, 5);
    EXPECT_NEAR(first.y, 20, 5);
    float highest = first.y;
    while (path.isActive) {
        Frame();
        highest = std::max(highest, rect->LocalPosition().y);
    }
    // The curve peaks halfway, where the ends at y = 20 weigh 1/8 each and the control points at y
    // = 120 weigh 3/8 each: 5 + 90 = 95.
    EXPECT_NEAR(highest, 95, 3);
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(200, 20, 0));
}

TEST_F(EffectsBehaviourTest, LinearPathVisitsEveryWaypointAndNoneMeansNoMotion) {
    engine::Node* node = AddHolder(holders);
    auto* rect = node->GetComponent<engine::RectTransform>();
    auto& path = AddEffect<PathAnimation>(layer, 0, 2);
    PlayTo(1);
    EXPECT_TRUE(path.animationTweens.empty());
    path.Stop();

    path.positions = {{100, 0}, {100, 100}};
    // With a linear ease, half the time is half the length.
    path.ease = engine::Ease::Linear;
    path.startTime = Time();
    path.endTime = Time() + 2;
    PlayTo(path.startTime + 1);
    // Halfway along a path of two equal legs is the corner.
    EXPECT_NEAR(rect->LocalPosition().x, 100, 2);
    EXPECT_NEAR(rect->LocalPosition().y, 0, 2);
    PlayTo(path.endTime + 0.1f);
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(100, 100, 0));
}

TEST_F(EffectsBehaviourTest, ScrollMovesTheTextureRectangleEveryFrameAndKeepsItOnStop) {
    engine::Node* node = AddHolder(holders);
    auto* image = node->GetComponent<engine::RawImage>();
    auto& scroll = AddEffect<ScrollAnimation>(layer, 0, 10);
    // One second moves the rectangle by offset times speed: 1 * 2 = 2 in x and -0.5 * 2 = -1 in y.
    // Its size in z and w is not touched.
    scroll.offsetX = 1;
    scroll.offsetY = -0.5f;
    scroll.speedPerSecond = 2;
    PlayTo(1);
    // Frame 1 starts the effect and moves it too, so 60 frames of 1/60 s have moved it.
    EXPECT_NEAR(image->UvRect().x, 2, 1e-3);
    EXPECT_NEAR(image->UvRect().y, -1, 1e-3);
    EXPECT_EQ(image->UvRect().z, 1);
    EXPECT_EQ(image->UvRect().w, 1);
    scroll.Stop();
    // There is no end value to jump to, unlike the tweens, which stopping completes.
    EXPECT_NEAR(image->UvRect().x, 2, 1e-3);
}

TEST_F(EffectsBehaviourTest, PauseFreezesTweensAndScrollAndResumeContinues) {
    engine::Node* node = AddHolder(holders);
    auto* rect = node->GetComponent<engine::RectTransform>();
    auto* image = node->GetComponent<engine::RawImage>();
    auto& move = AddEffect<MovementAnimation>(layer, 0, 3);
    move.finalPosition = {300, 0, 0};
    move.ease = engine::Ease::Linear;
    auto& scroll = AddEffect<ScrollAnimation>(layer, 0, 3);
    scroll.offsetX = 1;
    scroll.speedPerSecond = 1;
    PlayTo(1);
    const float position = rect->LocalPosition().x;
    const float offset = image->UvRect().x;
    EXPECT_NEAR(position, 100, 3);

    for (auto& effect : layer.animationList) effect->Pause();
    // The paused frames must not count towards Time(): the checks at 2 expect one more second of
    // motion, from 100 to 200.
    for (int i = 0; i < 60; ++i) FrameWhilePaused();
    EXPECT_EQ(rect->LocalPosition().x, position);
    EXPECT_EQ(image->UvRect().x, offset);

    for (auto& effect : layer.animationList) effect->Resume();
    PlayTo(2);
    EXPECT_NEAR(rect->LocalPosition().x, 200, 3);
    EXPECT_NEAR(image->UvRect().x, offset + 1, 1e-3);
    PlayTo(3);
    // The window closes at exactly 3, which sets the target itself, so no tolerance is needed.
    EXPECT_EQ(rect->LocalPosition().x, 300);
}

TEST_F(EffectsBehaviourTest, FadesReachTheirAlpha) {
    struct Case {
        bool fadeIn;
        float layerAlpha;
        float reached;
    };
    // A fade-in ends at the layer's own alpha, 0.6 in the second case, but a layer alpha of 0
    // leads to 1. A fade-out ends at 0.
    for (const Case& c : {Case{true, 0, 1}, Case{true, 0.6f, 0.6f}, Case{false, 1, 0}}) {
        holders.clear();
        layer.animationList.clear();
        layer.initialColor.a = c.layerAlpha;
        auto* image = AddHolder(holders)->GetComponent<engine::RawImage>();
        const float begin = c.fadeIn ? 0.f : c.layerAlpha;
        image->SetColor({0.2f, 0.4f, 0.6f, begin});
        const float start = Time();
        if (c.fadeIn) {
            AddEffect<FadeInAnimation>(layer, start, start + 1);
        } else {
            AddEffect<FadeOutAnimation>(layer, start, start + 1);
        }
        PlayTo(start + 0.5f);
        // Midway it is neither where it began nor where it ends.
        EXPECT_GT(std::abs(image->Alpha() - begin), 0.05f);
        EXPECT_GT(std::abs(image->Alpha() - c.reached), 0.05f);
        PlayTo(start + 1.1f);
        EXPECT_FLOAT_EQ(image->Alpha(), c.reached);
        EXPECT_EQ(glm::vec3(image->Color()), glm::vec3(0.2f, 0.4f, 0.6f));
    }
}

// The growing shadow and glow, told apart by the component they drive.
template <class EffectClass, class ComponentClass>
struct OffsetCopyKind {
    using Effect = EffectClass;
    using Component = ComponentClass;
    // Both effects keep these three under the same names, so one body serves the two kinds.
    static void Set(Effect& effect, glm::vec4 color, glm::vec2 direction, float fillTime) {
        effect.color = color;
        effect.direction = direction;
        effect.fillTime = fillTime;
    }
    static const std::vector<engine::Ref<Component>>& Remembered(const Effect& effect) {
        return effect.components;
    }
};
using ShadowKind = OffsetCopyKind<ShadowAnimation, engine::Shadow>;
using OutlineKind = OffsetCopyKind<OutlineAnimation, engine::Outline>;

// Kind does not appear in the fixture; it reaches the test bodies as TypeParam. Those bodies sit
// in templates with a dependent base, which is why they need this-> and the template keyword to
// reach the stage.
template <class Kind>
class OffsetCopyEffectsTest : public testsupport::EffectsStage {};
using OffsetCopyKinds = ::testing::Types<ShadowKind, OutlineKind>;
TYPED_TEST_SUITE(OffsetCopyEffectsTest, OffsetCopyKinds);

TYPED_TEST(OffsetCopyEffectsTest, NegativeEndStaysOnAndStopLeavesATransparentCopyToReuse) {
    using Component = typename TypeParam::Component;
    engine::Node* plain = this->AddHolder(this->holders);
    engine::Node* picture = this->AddImageHolder(this->holders);
    // An end of -1 leaves the window without a close: the effect is still active at 4.
    auto& effect = this->template AddEffect<typename TypeParam::Effect>(this->layer, 0, -1);
    const glm::vec4 color{0.1f, 0.8f, 1, 0.9f};
    TypeParam::Set(effect, color, {6, -6}, 1);

    this->PlayTo(0.5f);
    auto* copy = plain->GetComponent<Component>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(picture->GetComponent<Component>(), nullptr);
    EXPECT_EQ(copy->EffectColor(), color);
    // At 0.5 of a fill time of 1 the copy is on its way out, while its colour is already complete.
    EXPECT_GT(copy->EffectDistance().x, 0);
    EXPECT_LT(copy->EffectDistance().x, 6);
    this->PlayTo(4);
    EXPECT_TRUE(effect.isActive);
    EXPECT_EQ(copy->EffectDistance(), glm::vec2(6, -6));

    // The layer leaves the screen, then comes back.
    effect.Stop();
    EXPECT_EQ(copy->EffectColor(), glm::vec4(0));
    EXPECT_TRUE(TypeParam::Remembered(effect).empty());
    // The window is still open, so one frame is enough to start the effect again.
    this->Frame();
    EXPECT_TRUE(effect.isActive);
    // The copy left behind by the stop is taken up again rather than joined by a second one, and
    // its distance grows anew from near 0.
    EXPECT_EQ(plain->GetComponents<Component>().size(), 1u);
    EXPECT_EQ(copy->EffectColor(), color);
    EXPECT_LT(copy->EffectDistance().x, 1);
    EXPECT_EQ(TypeParam::Remembered(effect).size(), 2u);
}

TYPED_TEST(OffsetCopyEffectsTest, ZeroEndNeverStarts) {
    engine::Node* node = this->AddHolder(this->holders);
    // Unlike -1, an end of 0 is a real end: no time lies strictly between 0 and 0, so not even the
    // component is added.
    auto& effect = this->template AddEffect<typename TypeParam::Effect>(this->layer, 0, 0);
    this->PlayTo(3);
    EXPECT_FALSE(effect.isActive);
    EXPECT_EQ(node->GetComponent<typename TypeParam::Component>(), nullptr);
}

// An effect deleted while it runs, alone or with the rest when the layer is reset, ends first: its copy
// is made transparent rather than left drawn under the layer.
TYPED_TEST(OffsetCopyEffectsTest, DeletingOrResettingEndsARunningEffect) {
    using Component = typename TypeParam::Component;
    engine::Node* node = this->AddHolder(this->holders);
    auto& deleted = this->template AddEffect<typename TypeParam::Effect>(this->layer, 0, -1);
    TypeParam::Set(deleted, {1, 0, 0, 1}, {6, -6}, 0.5f);
    this->PlayTo(1);
    ASSERT_NE(node->GetComponent<Component>(), nullptr);
    // The reference is not usable after this call, so the result is read from the node's
    // component.
    ASSERT_TRUE(this->layer.DeleteAnimation(&deleted));
    EXPECT_EQ(node->GetComponent<Component>()->EffectColor(), glm::vec4(0));

    auto& reset = this->template AddEffect<typename TypeParam::Effect>(this->layer, 0, -1);
    TypeParam::Set(reset, {0, 1, 0, 1}, {6, -6}, 0.5f);
    this->Frame();
    // Seen in full colour first, so the transparency after Reset is known to come from the reset.
    ASSERT_EQ(node->GetComponent<Component>()->EffectColor(), glm::vec4(0, 1, 0, 1));
    this->layer.Reset();
    EXPECT_EQ(node->GetComponent<Component>()->EffectColor(), glm::vec4(0));
}

TEST_F(EffectsBehaviourTest, FailedStartIsLoggedAndOtherEffectsRunOn) {
    engine::Node* gone = AddHolder(holders);
    engine::Destroy(gone);
    // The object is gone before the effect is added, so the start meets a missing display object.
    Step();
    auto& broken = AddEffect<MovementAnimation>(layer, 0, 1);
    broken.finalPosition = {100, 0, 0};
    // This layer mixes a holder the scroll cannot move with one it can.
    AddImageHolder(otherHolders);
    auto& scrollOnImage = AddEffect<ScrollAnimation>(otherLayer, 0, 1);
    scrollOnImage.speedPerSecond = 1;
    scrollOnImage.offsetX = 1;
    engine::Node* healthy = AddHolder(otherHolders);
    auto& move = AddEffect<MovementAnimation>(otherLayer, 0, 1);
    move.finalPosition = {100, 0, 0};

    engine::LogCapture log;
    PlayTo(0.5f);
    // The failed start counts as started: it is neither tried nor logged again every frame.
    EXPECT_TRUE(broken.isActive);
    EXPECT_EQ(log.Count("MovementAnimation could not start: a display object of the layer is gone"), 1);
    EXPECT_TRUE(
        log.Contains("ScrollAnimation could not start: the display object ImageHolder has no RawImage"));
    // The other effects run inside the window, not only end where stopping puts them.
    const float halfway = healthy->GetComponent<engine::RectTransform>()->LocalPosition().x;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 100);
    // The scroll reported the picture it cannot move and moved the rest.
    EXPECT_NEAR(healthy->GetComponent<engine::RawImage>()->UvRect().x, 0.5f, 0.02f);
    PlayTo(1.1f);
    EXPECT_EQ(healthy->GetComponent<engine::RectTransform>()->LocalPosition(), glm::vec3(100, 0, 0));
    // The scroll stopped with its window at 1, so the extra 0.1 second adds nothing.
    EXPECT_NEAR(healthy->GetComponent<engine::RawImage>()->UvRect().x, 1, 0.02f);
}

// An effect of a class the catalogue does not offer.
class UnlistedAnimation : public EffectOf<UnlistedAnimation, Animation> {
public:
    static constexpr const char* kTypeName = "UnlistedAnimation";
};

TEST(AnimationListerTest, CatalogueListsEveryEffectInOrderAndFindsItsEntry) {
    struct Expected {
        const char* classType;
        const char* key;
    };
    // Keys are spelled out because they do not follow from the class names: SizeAnimation goes
    // with scale and OutlineAnimation with glow.
    const std::vector<Expected> expected{
        {"MovementAnimation", "movement"}, {"RotationAnimation", "rotation"}, {"SizeAnimation", "scale"},
        {"PathAnimation", "path"},         {"ScrollAnimation", "scroll"},     {"ShadowAnimation", "shadow"},
        {"FadeInAnimation", "fadein"},     {"FadeOutAnimation", "fadeout"},   {"OutlineAnimation", "glow"}};
    const auto all = AnimationLister::GetAllAnimations();
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string key = expected[i].key;
        EXPECT_EQ(all[i].classType, expected[i].classType);
        EXPECT_EQ(all[i].name, "editor.anim." + key + ".title");
        EXPECT_EQ(all[i].description, "editor.anim." + key + ".description");
        const std::unique_ptr<Animation> made = all[i].create();
        EXPECT_EQ(made->TypeName(), expected[i].classType);
        // Compares addresses: GetInfo must return the catalogue's own entry, and the list taken
        // above must refer to those same entries rather than copies.
        EXPECT_EQ(AnimationLister::GetInfo(*made), &all[i]);
    }
    EXPECT_EQ(AnimationLister::GetInfo(UnlistedAnimation{}), nullptr);
}

}  // namespace
