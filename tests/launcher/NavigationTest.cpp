/*
 * Tests the parts that move the user around: the fade cover, page arrows, swipes, the tab key, and
 * the camera with its cursor. Arrows and covers are copied from the shipped layout, and input and
 * time are fed in by the fixtures. An arrow reports a click through the static
 * ArrowController::navigation hooks, which here write 1 for forward and -1 for back into turns or
 * channelTurns; a swipe passes SwipeController::gate and then presses an arrow. These hooks are
 * shared by the whole process, so the fixture clears them before and after each test. Most effects
 * are tweens, so the checks depend on how many seconds were stepped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/InputController.h"
#include "launcher/SwipeController.h"
#include "launcher/TabController.h"
#include "support/LayoutProperties.h"
#include "support/UiFixture.h"

namespace {

using quilby::ArrowController;
using quilby::CameraController;
using quilby::FadeController;
using quilby::InputController;
using quilby::SwipeController;
using quilby::TabController;
using Phase = engine::Touch::Phase;

constexpr const char* kLayout = "layouts/navigation.json";

// The shipped navigation layout on the headless engine. The arrows' seams to the grid and the channel
// view record the turns asked for instead of turning anything.
class NavigationTest : public testsupport::UiFixture {
protected:
    NavigationTest() {
        // The component types must be known before a template that names them is loaded, so this
        // comes ahead of any call to Layouts::Template.
        engine::ComponentRegistry::Register<ArrowController>();
        engine::ComponentRegistry::Register<FadeController>();
        // Cleared first, so isBusy and isChannelOpen start unset and only the two recording hooks
        // are in place. A test that needs the others sets them itself.
        ArrowController::navigation = {};
        ArrowController::navigation.changeGrid = [this](bool forward) { turns.push_back(forward ? 1 : -1); };
        ArrowController::navigation.changeChannel = [this](bool forward) {
            channelTurns.push_back(forward ? 1 : -1);
        };
        SwipeController::gate = {};
        canvas = MakeCanvas();
    }
    // The hooks hold this, and those set by single tests refer to variables of the test body that
    // are already gone, so they must not outlive the fixture.
    ~NavigationTest() override {
        ArrowController::navigation = {};
        SwipeController::gate = {};
    }

    // A page arrow from the template; the back arrow is the same with shouldIncrease off.
    ArrowController* MakeArrow(bool forward) {
        // The template belongs to the layouts and is only copied. The copy's settings are changed
        // while it is still detached, so the direction is right before the arrow joins the canvas.
        // Returns null if the template cannot be loaded.
        const engine::Node* original = engine::Layouts::Template(kLayout, "PageArrow");
        if (!original) return nullptr;
        std::unique_ptr<engine::Node> copy = engine::InstantiateDetached(*original);
        auto* arrow = copy->GetComponent<ArrowController>();
        if (!forward) testsupport::ReadLayoutProperties(*arrow, R"({"shouldIncrease": false})");
        canvas->Adopt(std::move(copy));
        return arrow;
    }
    // The anchored x of the arrow: 8 at rest for the right arrow, -8 for the left, and 150 once
    // the right one has slid out.
    static float X(const ArrowController& arrow) {
        return engine::RectTransform::Of(arrow.GetNode())->AnchoredPosition().x;
    }
    static engine::RectTransform* Part(const ArrowController& arrow, const char* path) {
        return engine::RectTransform::Of(arrow.GetNode()->Find(path));
    }
    static float FlashAlpha(const ArrowController& arrow) {
        return arrow.GetNode()->Find<engine::Image>("Inner/Sign/Flash")->Alpha();
    }

    engine::Node* canvas = nullptr;
    // One entry for each turn asked for, 1 forward and -1 back, in the order of the requests. Page
    // turns and channel turns are kept apart, so a test can tell which kind an arrow chose.
    std::vector<int> turns;
    std::vector<int> channelTurns;
};

// --- Layout ---

TEST_F(NavigationTest, TheShippedTemplatesLoadWithoutAProblemAndFindTheirParts) {
    engine::LogCapture log;
    for (const char* name : {"FadeCover", "Cursor", "PageArrow"})
        EXPECT_TRUE(engine::Layouts::Template(kLayout, name));
    // Any line logged while the three templates load becomes a failure with its own text, so a
    // misspelt property or a missing part is named in the result.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;

    ArrowController* arrow = MakeArrow(true);
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->ChannelHitbox());
    EXPECT_TRUE(arrow->ShouldIncrease());
    auto* cursor = engine::Layouts::Template(kLayout, "Cursor")->GetComponent<engine::Image>();
    ASSERT_TRUE(cursor->GetTexture());
    // The cursor image lies under the pointer itself, so if it took raycasts it would catch the
    // clicks meant for what is below it.
    EXPECT_FALSE(cursor->RaycastTarget());
}

// --- Fade ---

class FadeTest : public NavigationTest {
protected:
    // Puts a button on a canvas with order 0 and the cover on one with order 100, so the cover
    // lies above the button and a tap reaches the button only when the cover lets it through.
    FadeTest() {
        engine::Node* below = MakeCanvas("Below", 0);
        button = engine::DefaultControls::CreateButton(below, "Under");
        engine::RectTransform::Of(button->GetNode())->Place({0.5f, 0.5f}, {400, 200});
        button->onClick.AddListener([this] { ++clicks; });
        engine::Node* top = MakeCanvas("Top", 100);
        cover = engine::Layouts::Instantiate(kLayout, "FadeCover", top)->GetComponent<engine::Image>();
        Step();
    }
    float Alpha() const { return cover->Alpha(); }
    // Compares the count before and after one tap, so it can be called repeatedly in a test
    // without resetting clicks.
    bool ButtonTakesTap() {
        int before = clicks;
        TapNode(button->GetNode());
        return clicks > before;
    }

    engine::Image* cover = nullptr;
    engine::Button* button = nullptr;
    int clicks = 0;
};

TEST_F(FadeTest, FadeInAndOutCoversTheScreenFromOneToTwoSecondsAndClearsItAfterThree) {
    ASSERT_EQ(FadeController::_instance, cover->GetNode()->GetComponent<FadeController>());
    EXPECT_FLOAT_EQ(Alpha(), 0);
    FadeController::FadeInAndOut(1, 1, 1);
    StepSeconds(0.5);
    EXPECT_GT(Alpha(), 0.1f);
    EXPECT_LT(Alpha(), 0.95f);
    EXPECT_TRUE(FadeController::IsFading());
    StepSeconds(0.55);  // 1.05 s
    EXPECT_FLOAT_EQ(Alpha(), 1);
    StepSeconds(0.9);  // 1.95 s
    EXPECT_FLOAT_EQ(Alpha(), 1);
    StepSeconds(0.6);  // 2.55 s
    EXPECT_LT(Alpha(), 1);
    EXPECT_GT(Alpha(), 0);
    StepSeconds(0.5);  // 3.05 s
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FALSE(FadeController::IsFading());
}

TEST_F(FadeTest, TheCoverTakesTheTapsFromTheFadeInToTheEndOfTheFadeOut) {
    ASSERT_TRUE(ButtonTakesTap());
    FadeController::FadeIn(1);
    // Checked right after the call, with no wait: blocking does not depend on the alpha, which is
    // still near 0 here.
    EXPECT_FALSE(ButtonTakesTap()) << "blocked at once, while still clear";
    StepSeconds(1);
    EXPECT_FALSE(ButtonTakesTap());
    FadeController::FadeOut(1);
    // At 0.8 s of 1 the cover is nearly clear but still blocks; the 0.3 s after that go past the
    // end, where blocking stops.
    StepSeconds(0.8);
    EXPECT_FALSE(ButtonTakesTap()) << "still blocked while clearing";
    StepSeconds(0.3);
    EXPECT_TRUE(ButtonTakesTap());
}

TEST_F(FadeTest, AFadeInKillsTheRunningFadeOutSoTheCoverStaysAndKeepsBlocking) {
    FadeController::FadeIn(0.2f);
    StepSeconds(0.3);
    FadeController::FadeOut(1);
    // Stops the fade-out halfway. If it were not killed, it would finish during the 1 s stepped
    // below, clear the cover and let taps through again.
    StepSeconds(0.5);
    FadeController::FadeIn(0.2f);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    EXPECT_TRUE(cover->RaycastTarget());
    // The fade has already ended here, so this also shows that cancelling with nothing running
    // leaves no fade reported.
    FadeController::CancelCurrentTween();
    EXPECT_FALSE(FadeController::IsFading());
}

// --- Arrows ---

TEST_F(NavigationTest, AnArrowStartsHiddenSlidesInAndClickingItTurnsThePageAndFlashesTheSign) {
    ArrowController* right = MakeArrow(true);
    ArrowController* left = MakeArrow(false);
    Step();
    EXPECT_FALSE(right->GetNode()->ActiveSelf());
    EXPECT_TRUE(right->IsHiding());
    right->ClickedArrow();
    EXPECT_TRUE(turns.empty()) << "a hidden arrow turns nothing";

    // Showing makes the node active at once, while the slide to its resting place takes up to 0.3
    // s. The two arrows mirror each other, at 8 and -8.
    right->Show();
    left->Show();
    EXPECT_TRUE(right->GetNode()->ActiveSelf());
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(X(*right), 8);
    EXPECT_FLOAT_EQ(X(*left), -8);

    right->ClickedArrow();
    left->ClickedArrow();
    EXPECT_EQ(turns, (std::vector<int>{1, -1}));
    // The sign flashes after a click: close to 0.9 after 0.1 s, and gone again by 0.5 s.
    StepSeconds(0.1);
    EXPECT_NEAR(FlashAlpha(*right), 0.9f, 0.01f);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(FlashAlpha(*right), 0);
}

TEST_F(NavigationTest, ClickingAnArrowWhileItSlidesOutDoesNothing) {
    ArrowController* arrow = MakeArrow(true);
    Step();
    arrow->Show();
    StepSeconds(0.3);
    arrow->Hide();
    StepSeconds(0.1);
    // The arrow is still active and only partly out, so the click does reach it; it has to be
    // refused because the arrow is hiding, not because its node is off.
    ASSERT_TRUE(arrow->GetNode()->ActiveSelf());
    EXPECT_GT(X(*arrow), 8);
    arrow->ClickedArrow();
    StepSeconds(0.1);
    EXPECT_TRUE(turns.empty());
    EXPECT_FLOAT_EQ(FlashAlpha(*arrow), 0);

    // In total 0.3 s since Hide, when the slide is over: the node is switched off, the arrow rests
    // at 150 and the sign is shrunk to nothing for the next time.
    StepSeconds(0.1);
    EXPECT_FALSE(arrow->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(X(*arrow), 150);
    EXPECT_EQ(Part(*arrow, "Inner/Sign")->LocalScale(), glm::vec3(0, 0, 1));
}

TEST_F(NavigationTest, ShowingWhileTheArrowHidesEndsTheHideFirstAndKeepsItShown) {
    ArrowController* arrow = MakeArrow(true);
    Step();
    arrow->Show();
    StepSeconds(0.3);
    arrow->Hide();
    StepSeconds(0.1);
    // The end of a hide switches the node off. If the running hide were left alone, it would do so
    // after this call, so the test steps another 0.3 s and looks again.
    arrow->Show();
    EXPECT_TRUE(arrow->GetNode()->ActiveSelf());
    EXPECT_FALSE(arrow->IsHiding());
    StepSeconds(0.3);
    EXPECT_TRUE(arrow->GetNode()->ActiveSelf());
    EXPECT_FLOAT_EQ(X(*arrow), 8);
}

TEST_F(NavigationTest, ArrowsRefuseWhileTheScreenChangesAndChangeTheChannelWhenOneIsOpen) {
    ArrowController* arrow = MakeArrow(false);
    Step();
    arrow->Show();
    StepSeconds(0.3);
    bool busy = true, channelOpen = false;
    // The hooks refer to the two local flags, so changing a flag below changes the answer without
    // setting the hooks again.
    ArrowController::navigation.isBusy = [&] { return busy; };
    ArrowController::navigation.isChannelOpen = [&] { return channelOpen; };
    arrow->ClickedArrow();
    // The busy screen is tested first with no channel open, so a refused click must not be kept
    // and carried out once the screen is free: later only channelTurns gets an entry.
    Step();
    EXPECT_TRUE(turns.empty());

    busy = false;
    channelOpen = true;
    arrow->ClickedArrow();
    StepSeconds(0.1);
    EXPECT_TRUE(turns.empty()) << "no page turns under an open channel";
    EXPECT_EQ(channelTurns, std::vector<int>{-1});
}

TEST_F(NavigationTest, ThePointerBringsTheSignOutAndTakesItBack) {
    ArrowController* arrow = MakeArrow(true);
    Step();
    arrow->Show();
    StepSeconds(0.3);
    engine::RectTransform* sign = Part(*arrow, "Inner/Sign");
    engine::RectTransform* picture = Part(*arrow, "Inner/Arrow");

    arrow->MouseEnter();
    // Looks early, within the squash; by the end of the next 0.3 s the picture is back at full
    // height and the sign is fully out.
    StepSeconds(0.05);
    EXPECT_LT(picture->LocalScale().y, 1) << "the arrow squashes first";
    StepSeconds(0.3);
    EXPECT_EQ(sign->LocalScale(), glm::vec3(1, 1, 1));
    EXPECT_FLOAT_EQ(picture->LocalScale().y, 1);

    arrow->MouseLeave();
    StepSeconds(0.3);
    EXPECT_EQ(sign->LocalScale(), glm::vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(picture->LocalScale().y, 1);
}

TEST_F(NavigationTest, TheInnerPartBobsOutwardsAndBackWithoutEnd) {
    ArrowController* right = MakeArrow(true);
    ArrowController* left = MakeArrow(false);
    Step();
    right->Show();
    left->Show();
    // Reads the inner part and not the arrow itself, because the bobbing is separate from the
    // slide and runs on top of it.
    auto bob = [](ArrowController* arrow) { return Part(*arrow, "Inner")->AnchoredPosition().x; };
    // Half a bob takes about 0.7 s, so the three checks find the part out at 12, back at 0 and out
    // at 12 again. The left arrow moves the other way, to -12.
    StepSeconds(0.7);
    EXPECT_NEAR(bob(right), 12, 1);
    EXPECT_NEAR(bob(left), -12, 1);
    StepSeconds(0.7);
    EXPECT_NEAR(bob(right), 0, 1);
    StepSeconds(0.7);
    EXPECT_NEAR(bob(right), 12, 1);
}

// --- Swipes ---

class SwipeTest : public NavigationTest {
protected:
    SwipeTest() {
        // Removes a value that an earlier run may have stored, so swiping starts with its default,
        // which is on.
        engine::Prefs::DeleteKey("AllowSwipe");
        left = MakeArrow(false);
        right = MakeArrow(true);
        leftChannel = MakeArrow(false);
        rightChannel = MakeArrow(true);
        engine::Node* node = engine::Node::Create("Swipes", Scene().Root());
        swipes = node->AddComponent<SwipeController>();
        swipes->SetPageArrows(left, right);
        swipes->SetChannelArrows(leftChannel, rightChannel);
        Step();
        // Hidden arrows ignore clicks, and a swipe works by pressing an arrow, so the four must be
        // shown and at rest before any swipe counts.
        for (ArrowController* arrow : {left, right, leftChannel, rightChannel}) arrow->Show();
        StepSeconds(0.3);
    }
    // A mouse swipe across the middle of the screen by dx design units over the given frames.
    void Swipe(float dx, int frames) {
        glm::vec2 from{540, 960};
        PressMouse(from);
        Step();
        // The press takes one step and the loop frames - 1 more, so the release comes exactly
        // frames steps after the press. At 60 steps a second, 6 frames are 0.1 s.
        for (int i = 1; i < frames; ++i) {
            MoveMouse(from + glm::vec2(dx * static_cast<float>(i) / static_cast<float>(frames), 0));
            Step();
        }
        // The last stretch of the way happens in the release itself, so the swipe must be measured
        // up to the release point and not to the last move.
        ReleaseMouse(from + glm::vec2(dx, 0));
        Step();
        StepSeconds(0.6);  // past the sign's flash, so each case starts afresh
    }

    ArrowController *left = nullptr, *right = nullptr, *leftChannel = nullptr, *rightChannel = nullptr;
    SwipeController* swipes = nullptr;
};

TEST_F(SwipeTest, OnlyAQuickSwipeOfMoreThanFiftyPixelsTurnsAPage) {
    struct Case {
        float dx;
        int frames;
        std::vector<int> turns;
    };
    // The pairs bracket both limits: 51 units count and 50 do not, 18 frames count and 19 do not.
    // A swipe to the left goes forward, as if the next page were pulled in from the right.
    const Case cases[] = {
        {-120, 6, {1}},   // to the left, in 0.1 s: forward
        {120, 6, {-1}},   // to the right: back
        {-51, 3, {1}},    // just over the threshold
        {-50, 3, {}},     // on the threshold
        {30, 3, {}},      // a tap that slid
        {-300, 30, {}},   // 0.5 s: a drag, not a swipe
        {-300, 18, {1}},  // 0.3 s: still a swipe
        {-300, 19, {}},   // just over 0.3 s
    };
    for (const Case& c : cases) {
        turns.clear();
        Swipe(c.dx, c.frames);
        EXPECT_EQ(turns, c.turns) << "dx " << c.dx << " over " << c.frames << " frames";
    }
}

TEST_F(SwipeTest, ATwoFingerGestureNeverSwipesEvenWhenOneFingerEndsItAlone) {
    // First a single finger from x 700 to 400, as proof that touches like those used below do turn
    // a page.
    Touch(1, Phase::Began, {700, 900});
    Step();
    Touch(1, Phase::Moved, {500, 900});
    Step();
    Touch(1, Phase::Ended, {400, 900});
    Step();
    ASSERT_EQ(turns, std::vector<int>{1}) << "one finger swipes";

    turns.clear();
    // The second finger leaves early and the first then travels the full 300 units alone. It must
    // not count, because the gesture began with two fingers.
    Touch(1, Phase::Began, {700, 900});
    Touch(2, Phase::Began, {700, 1100});
    Step();
    Touch(2, Phase::Ended, {700, 1100});
    Step();
    Touch(1, Phase::Moved, {500, 900});
    Step();
    Touch(1, Phase::Ended, {400, 900});
    Step();
    EXPECT_TRUE(turns.empty());

    Touch(3, Phase::Began, {700, 900});
    Touch(4, Phase::Began, {700, 1100});
    Step();
    Touch(4, Phase::Ended, {700, 1100});
    Step();
    Touch(5, Phase::Began, {700, 900});  // a new finger while the first still rests
    Step();
    Touch(5, Phase::Ended, {400, 900});
    Step();
    EXPECT_TRUE(turns.empty());
    // Only when finger 3 has gone is the screen free of touches. The two steps let that be noticed
    // before finger 6 starts a new gesture.
    Touch(3, Phase::Ended, {700, 900});
    Step();
    Step();
    Touch(6, Phase::Began, {700, 900});
    Step();
    Touch(6, Phase::Ended, {400, 900});
    Step();
    EXPECT_EQ(turns, std::vector<int>{1}) << "with every finger gone, swipes count again";
}

TEST_F(SwipeTest, SwipesPressTheChannelArrowsUnderAnOpenChannelAndWaitForTheHomeScreen) {
    // The three flags are read through references, so each swipe below meets the state set just
    // before it.
    bool channelOpen = true, inMainMenu = true, lifting = false;
    ArrowController::navigation.isChannelOpen = [&] { return channelOpen; };
    SwipeController::gate.isInMainMenu = [&] { return inMainMenu; };
    SwipeController::gate.isLiftingChannel = [&] { return lifting; };
    Swipe(-200, 6);
    EXPECT_EQ(channelTurns, std::vector<int>{1});
    EXPECT_TRUE(turns.empty());

    channelOpen = false;
    // Lifting and being away from the main menu are tried one at a time, so each is shown to block
    // by itself. The last swipe, with both cleared, turns exactly one page, so nothing blocked was
    // saved up.
    lifting = true;
    Swipe(-200, 6);
    lifting = false;
    inMainMenu = false;
    Swipe(-200, 6);
    EXPECT_TRUE(turns.empty());
    inMainMenu = true;
    Swipe(-200, 6);
    EXPECT_EQ(turns, std::vector<int>{1});
}

TEST_F(SwipeTest, TheAllowSwipePreferenceTurnsSwipingOff) {
    EXPECT_TRUE(swipes->ShouldCheckSwipe());
    // Changing the preference alone is not what the test relies on: RefreshSetting is called after
    // each write so that the running controller takes the new value.
    engine::Prefs::SetInt("AllowSwipe", 0);
    SwipeController::RefreshSetting();
    Swipe(-200, 6);
    EXPECT_TRUE(turns.empty());
    engine::Prefs::SetInt("AllowSwipe", 1);
    SwipeController::RefreshSetting();
    Swipe(-200, 6);
    EXPECT_EQ(turns, std::vector<int>{1});
}

// --- Tab ---

TEST_F(NavigationTest, TabMovesToTheNextFieldSkipsRemovedOnesAndWrapsFromTheLast) {
    engine::Node* tabs = engine::Node::Create("Tabs", Scene().Root());
    tabs->AddComponent<TabController>();
    Step();
    std::vector<engine::InputField*> fields;
    // Four fields one below the other, with y at 300, 150, 0 and -150, added in that order, which
    // is the order the tab key follows.
    for (int i = 0; i < 4; ++i) {
        fields.push_back(engine::DefaultControls::CreateInputField(canvas, "Field"));
        engine::RectTransform::Of(fields.back()->GetNode())
            ->Place({0.5f, 0.5f}, {400, 80}, {0, 300.0f - 150 * i});
        TabController::AddInputField(fields.back());
    }
    auto selected = [] { return engine::EventSystem::Current().CurrentSelected(); };
    Step();

    engine::EventSystem::Current().SetSelected(fields[0]->GetNode());
    PressKey(SDLK_TAB);
    EXPECT_EQ(selected(), fields[1]->GetNode());
    EXPECT_TRUE(fields[1]->IsFocused());

    engine::Destroy(fields[2]->GetNode());
    // The step lets the destruction happen, so the list now has a dead entry between fields 1 and
    // 3 that the next key press must pass over.
    Step();
    PressKey(SDLK_TAB);
    EXPECT_EQ(selected(), fields[3]->GetNode());
    PressKey(SDLK_TAB);
    EXPECT_EQ(selected(), fields[0]->GetNode()) << "from the last field to the first";

    TabController::ClearFields();
    // With the list empty the key has nowhere to go, so the selection stays on field 0.
    PressKey(SDLK_TAB);
    EXPECT_EQ(selected(), fields[0]->GetNode()) << "fields no longer listed keep the tab key";
}

// --- Camera and cursor ---

class CameraTest : public testsupport::EngineFixture {
protected:
    // Uses a tall 1080 by 2400 screen, so sizes made for 1920 units of height have to be adapted.
    // The cursor sits on a world canvas, where it moves and scales with the camera, and is handed
    // to the InputController before the first step.
    CameraTest() : EngineFixture(1080, 2400) {
        engine::Node* node = MakeCamera();
        controller = node->AddComponent<CameraController>();
        camera = node->GetComponent<engine::Camera>();
        world = MakeCanvas("World");
        world->GetComponent<engine::Canvas>()->SetMode(engine::Canvas::Mode::World);
        engine::Node* cursorNode = MakeRect(world, "Cursor", {48, 64});
        engine::Node* inputNode = engine::Node::Create("Input", Scene().Root());
        input = inputNode->AddComponent<InputController>();
        input->SetMainCursor(engine::RectTransform::Of(cursorNode));
        Step();
    }
    float CursorScale() const { return input->MainCursor()->LocalScale().x; }

    CameraController* controller = nullptr;
    engine::Camera* camera = nullptr;
    engine::Node* world = nullptr;
    InputController* input = nullptr;
};

TEST_F(CameraTest, OrthographicSizesFollowTheScreenOrTheDebugSize) {
    EXPECT_FLOAT_EQ(CameraController::GetFixedWidth(), 1080);
    EXPECT_FLOAT_EQ(CameraController::GetFixedHeight(), 2400);
    // The expected sizes fit a view that keeps its width of 1080 units and gives half the height:
    // 540 * 2400 / 1080 = 1200 here, 540 * 1280 / 720 = 960 and 540 * 2048 / 1536 = 720 for the
    // debug sizes below.
    EXPECT_FLOAT_EQ(CameraController::GetOrtoSize(960), 1200);
    EXPECT_FLOAT_EQ(CameraController::GetOrtoSize(), 1200) << "the camera rests at the regular size";
    EXPECT_EQ(camera->Position(), glm::vec3(0, 0, -1000));
    EXPECT_FLOAT_EQ(controller->ZoomedOrtoSize(), 75);

    controller->SetDebugSize(720, 1280);
    EXPECT_FLOAT_EQ(CameraController::GetOrtoSize(960), 960);
    controller->SetDebugSize(1536, 2048);  // a 3 : 4 tablet
    EXPECT_FLOAT_EQ(CameraController::GetOrtoSize(960), 720);
}

TEST_F(CameraTest, ZoomInAndOutReachTheirSizesAfterTheDurationWithTheirEases) {
    const glm::vec3 centre(270, -400, 0);
    CameraController::ZoomIn(centre, 0.5f);
    // Half the duration. The size has gone a quarter of the way from 1200 to 75, to 918.75, and
    // the x position a quarter of 270, to 67.5; the tolerances leave room for a frame more or
    // less.
    StepSeconds(0.25);
    // InQuad has covered a quarter of the way at half time; OutQuad three quarters.
    float inQuad = 1200 + (75 - 1200) * engine::EvaluateEase(engine::Ease::InQuad, 0.25f, 0.5f);
    EXPECT_NEAR(camera->OrthographicSize(), inQuad, 20);
    EXPECT_NEAR(camera->Position().x, 270 * 0.25f, 5);
    // Together 0.55 s, past the end of the 0.5 s zoom, so the exact final values can be compared.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 75);
    EXPECT_EQ(camera->Position(), glm::vec3(270, -400, -1000)) << "at the tile, at the camera's depth";
    EXPECT_FLOAT_EQ(CursorScale(), 0.1f);

    CameraController::ZoomOut(0.5f);
    StepSeconds(0.25);
    // The way back runs with the opposite ease: three quarters of 1125 added to 75 is again
    // 918.75, so a zoom with the wrong ease would miss by far more than the tolerance.
    float outQuad = 75 + (1200 - 75) * engine::EvaluateEase(engine::Ease::OutQuad, 0.25f, 0.5f);
    EXPECT_NEAR(camera->OrthographicSize(), outQuad, 20);
    EXPECT_GT(CursorScale(), 0.5f);
    EXPECT_LT(CursorScale(), 1);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 1200);
    EXPECT_EQ(camera->Position(), glm::vec3(0, 0, -1000));
    EXPECT_FLOAT_EQ(CursorScale(), 1);
}

TEST_F(CameraTest, AZoomOutDuringTheZoomInFinishesTheSizeAtOnceAndTakesTheCameraBack) {
    CameraController::ZoomIn({200, 300, 0}, 0.5f);
    StepSeconds(0.1);
    CameraController::ZoomOut(0.5f);
    // Read without a step: the size jumps to its goal of 75 at once, so the way out starts from
    // the fully zoomed size and no old tween fights the new one.
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 75) << "the running size tween completes";
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 1200);
    EXPECT_EQ(camera->Position(), glm::vec3(0, 0, -1000));
}

TEST_F(CameraTest, ScreenAndWorldPositionsConvertBothWaysAndTheCursorFollowsTheMouse) {
    CameraController::ZoomIn({270, -400, 0}, 0.2f);
    StepSeconds(0.3);
    // The middle of the 1080 by 2400 screen must be the point the camera looks at, and the result
    // lies on the plane z = 0, not at the camera's depth.
    EXPECT_EQ(CameraController::GetWorldPosition({540, 1200}), glm::vec3(270, -400, 0));
    const glm::vec3 point(300, -380, 0);
    glm::vec3 back = CameraController::GetWorldPosition(CameraController::GetScreenPosition(point));
    EXPECT_NEAR(back.x, point.x, 1e-3f);
    EXPECT_NEAR(back.y, point.y, 1e-3f);

    engine::Input::InjectMouseMove({810, 600});
    Step();
    // Zoomed in, 2400 pixels show 2 * 75 = 150 units, so one pixel is 0.0625. The mouse is 270
    // pixels right of the middle, which puts the expected x at 270 + 16.875 = 286.875.
    glm::vec3 expected = CameraController::GetWorldPosition({810, 600});
    EXPECT_EQ(glm::vec2(CameraController::GetMiddleCursor()), glm::vec2(expected));
    glm::vec3 cursor = input->MainCursor()->WorldPosition();
    EXPECT_NEAR(cursor.x, expected.x, 1e-3f);
    EXPECT_NEAR(cursor.y, expected.y, 1e-3f);
    EXPECT_TRUE(input->MainCursor()->GetNode()->ActiveSelf()) << "a desktop shows its cursor";
}

TEST_F(CameraTest, CursorColoursComeFromTheListThenFromLightRandomHues) {
    input->SetIndexColors({{1, 0, 0, 1}, {0, 1, 0, 1}});
    EXPECT_EQ(InputController::GetCursorColor(1), glm::vec4(0, 1, 0, 1));
    // The list has entries 0 and 1, so 2 is just past its end, 7 far past it and -1 before its
    // start. The hue is random, so only what holds for any hue is checked: with value 1 and
    // saturation 0.23 the highest channel is 1 and the lowest 1 - 0.23 = 0.77.
    for (int index : {2, 7, -1}) {
        glm::vec4 colour = InputController::GetCursorColor(index);
        float high = glm::max(colour.r, glm::max(colour.g, colour.b));
        float low = glm::min(colour.r, glm::min(colour.g, colour.b));
        EXPECT_FLOAT_EQ(high, 1) << "value 1";
        EXPECT_NEAR(low, 0.77f, 1e-4f) << "saturation 0.23";
        EXPECT_FLOAT_EQ(colour.a, 1);
    }
}

TEST_F(CameraTest, ASecondControllerDestroysItselfAndTheFirstStaysInCharge) {
    engine::LogCapture log;
    engine::Node* other = engine::Node::Create("Other", Scene().Root());
    other->AddComponent<engine::Camera>();
    // A Ref turns false when its component is destroyed, so the check after the step does not have
    // to touch the dead controller, as a raw pointer would.
    engine::Ref<CameraController> second(other->AddComponent<CameraController>());
    Step();
    EXPECT_EQ(CameraController::_instance, controller);
    EXPECT_FALSE(second) << "the second controller is gone";
    EXPECT_TRUE(log.Contains("A second CameraController"));
}

}  // namespace
