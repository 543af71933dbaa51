/*
 * Drives simulated mouse, touch and key input through the UI event system and checks which nodes
 * hear of it and in what order. The tests build images on a canvas, give them recorders that write
 * to one shared log, queue input with the fixture's helpers and, where the helper does not do so
 * itself, call Step so that a frame handles it. They then take the log, which also empties it, so
 * an expectation covers the events since the last take. Hover, press, click, drag and selection
 * are thus checked as ordered lists of lines such as "enter Front".
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <SDL_keycode.h>

#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/EventRecorder.h"
#include "support/UiFixture.h"

using engine::EventSystem;
using engine::Node;
using engine::Touch;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::EventRecorder;

namespace {

class EventSystemTest : public testsupport::UiFixture {
protected:
    Node* canvas = MakeCanvas();
    EventRecorder::Log log = std::make_shared<std::vector<std::string>>();

    // With withPointer set, log lines end in the pointer's id: "enter A -1" for the mouse, "enter
    // B 4" for the finger with id 4.
    Node* MakeTarget(Node* parent, const char* name, glm::vec2 size, glm::vec2 position,
                     bool withPointer = false) {
        Node* node = MakeImage(parent, name, size, position);
        node->AddComponent<EventRecorder>(log, withPointer);
        return node;
    }
    // Swaps the contents out and leaves the vector itself in place; replacing the shared pointer
    // would cut off the recorders already holding the old one.
    std::vector<std::string> TakeLog() { return std::exchange(*log, {}); }
};

TEST_F(EventSystemTest, OnlyTheTopmostOfTwoOverlappingTargetsIsEnteredLeftAndClicked) {
    // "Back" spans x -200..200; "Front", drawn later, spans x 0..200.
    MakeTarget(canvas, "Back", {400, 100}, {0, 0});
    MakeTarget(canvas, "Front", {200, 100}, {100, 0});

    MoveMouse(FromCentre({150, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("enter Front"));
    EXPECT_EQ(EventSystem::Current().CurrentHovered(EventSystem::kMouseLeft)->Name(), "Front");

    MoveMouse(FromCentre({-150, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("exit Front", "enter Back"));

    MoveMouse(FromCentre({150, 0}));
    Step();
    // Coming back onto Front logs an exit and an enter; they are dropped so that the next list
    // holds the tap alone.
    TakeLog();
    Tap(FromCentre({150, 0}));
    EXPECT_THAT(TakeLog(), ElementsAre("down Front", "up Front", "click Front"));

    MoveMouse(FromCentre({400, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("exit Front"));
    EXPECT_FALSE(EventSystem::Current().IsPointerOverGameObject());
}

TEST_F(EventSystemTest, EnterAndExitBubbleToAncestorsButMovingBetweenChildrenKeepsTheParentEntered) {
    Node* parent = MakeTarget(canvas, "Parent", {400, 100}, {0, 0});
    MakeTarget(parent, "Left", {200, 100}, {-100, 0});
    MakeTarget(parent, "Right", {200, 100}, {100, 0});

    MoveMouse(FromCentre({-100, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("enter Left", "enter Parent"));
    // Parent is an ancestor of both children, so it is neither left nor entered again; only the
    // part of the chain that changes hears of the move.
    MoveMouse(FromCentre({100, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("exit Left", "enter Right"));
}

TEST_F(EventSystemTest, ACanvasGroupBlocksTheTargetsBelowOnlyWhileItBlocksRaycasts) {
    struct Case {
        const char* name;
        bool blocksRaycasts;
        const char* clicked;
    };
    const Case cases[] = {{"blocking popup", true, "click Popup"},
                          {"see-through popup", false, "click Button"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* button = MakeTarget(canvas, "Button", {300, 100}, {0, 0});
        Node* popup = MakeTarget(canvas, "Popup", {600, 600}, {0, 0});
        popup->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(c.blocksRaycasts);
        popup->SetActive(false);
        Step();
        // Opened between frames, after the last drawing: it must take this very tap.
        popup->SetActive(true);
        Tap(Centre());
        auto events = TakeLog();
        EXPECT_THAT(events, ::testing::Contains(c.clicked));
        // The list also holds hover and press events, so the clicks are counted apart: the tap
        // must click one of the two nodes, not both.
        EXPECT_EQ(std::count_if(events.begin(), events.end(), [](auto& e) { return e.starts_with("click"); }),
                  1);
        // The canvas is shared by the cases, so both nodes go and leftover events are dropped
        // before the next pair is built.
        engine::Destroy(button);
        engine::Destroy(popup);
        Step();
        TakeLog();
    }
}

TEST_F(EventSystemTest, InactiveTargetsAndTargetsClippedByAMaskAreNeverHit) {
    Node* mask = MakeRect(canvas, "Mask", {200, 200});
    mask->AddComponent<engine::RectMask>();
    // Spans x 100..300 while the mask ends at 100, so a tap at 250 is on its rectangle but outside
    // the mask.
    MakeTarget(mask, "Clipped", {200, 200}, {200, 0});
    Node* hidden = MakeTarget(canvas, "Hidden", {200, 200}, {0, 0});
    hidden->SetActive(false);

    Tap(FromCentre({250, 0}));
    Tap(Centre());
    EXPECT_THAT(TakeLog(), IsEmpty());
    // x 50 is inside the mask and Hidden's rectangle, but Hidden is inactive and Clipped starts at
    // 100.
    EXPECT_EQ(EventSystem::Current().Raycast(At(FromCentre({50, 0}).x, FromCentre({50, 0}).y)), nullptr);

    hidden->SetActive(true);
    Tap(Centre());
    EXPECT_THAT(TakeLog(), ElementsAre("enter Hidden", "down Hidden", "up Hidden", "click Hidden"));
}

TEST_F(EventSystemTest, AReleaseAwayFromThePressedTargetDoesNotClick) {
    Node* a = MakeTarget(canvas, "A", {100, 100}, {-300, 0});
    Node* b = MakeTarget(canvas, "B", {100, 100}, {300, 0});
    // Far above the 600 units between A and B, so the press does not become a drag; what prevents
    // the click is the release over another node. The up still goes to A, where the press began.
    EventSystem::Current().SetDragThreshold(2000);
    DragNode(a, CentreOf(b), 2);
    EXPECT_THAT(TakeLog(), ElementsAre("enter A", "down A", "exit A", "enter B", "up A"));
}

TEST_F(EventSystemTest, PressesMovesAndReleasesWithinOneFrameAreHandledInOrderWhereEachHappened) {
    MakeTarget(canvas, "A", {100, 100}, {-300, 0}, true);
    MakeTarget(canvas, "B", {100, 100}, {300, 0}, true);
    EventSystem::Current().SetDragThreshold(2000);

    // A press on A that slides to B and lets go there, all in one frame, is no click on B.
    PressMouse(FromCentre({-300, 0}));
    // Each queued input keeps its own position. If the frame's last position stood for all of
    // them, the press would land on B and click it.
    MoveMouse(FromCentre({300, 0}));
    ReleaseMouse(FromCentre({300, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("enter A -1", "down A -1", "exit A -1", "enter B -1", "up A -1"));

    // An instant click clicks.
    PressMouse(FromCentre({-300, 0}));
    ReleaseMouse(FromCentre({-300, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("exit B -1", "enter A -1", "down A -1", "up A -1", "click A -1"));

    // The same for a finger.
    Touch(4, Touch::Phase::Began, FromCentre({300, 0}));
    Touch(4, Touch::Phase::Moved, FromCentre({-300, 0}));
    // A finger that lifts also stops hovering, so a last exit follows the up; the mouse above
    // stayed on B after its release.
    Touch(4, Touch::Phase::Ended, FromCentre({-300, 0}));
    Step();
    EXPECT_THAT(TakeLog(),
                ElementsAre("enter B 4", "down B 4", "exit B 4", "enter A 4", "up B 4", "exit A 4"));
}

TEST_F(EventSystemTest, MovingBeyondTheDragThresholdCancelsTheClickAndDragsTheNearestScrollView) {
    Node* view = MakeImage(canvas, "View", {600, 600});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    Node* content = MakeRect(view, "Content", {600, 1800});
    scroll->SetContent(engine::RectTransform::Of(content));
    scroll->SetHorizontal(false);
    // Without inertia the content stays where the drag left it, so its position can be compared
    // exactly.
    scroll->SetInertia(false);
    MakeTarget(content, "Tile", {200, 200}, {0, 0});

    // Under the threshold: still a click, and the view does not move.
    Drag(Centre(), FromCentre({0, 8}), 2);
    EXPECT_THAT(TakeLog(), ElementsAre("enter Tile", "down Tile", "up Tile", "click Tile"));
    EXPECT_EQ(engine::RectTransform::Of(content)->AnchoredPosition(), glm::vec2(0));

    // Past it: the press lets go at once, no click, and the content follows the pointer from there on.
    Drag(Centre(), FromCentre({0, 100}), 10);
    EXPECT_THAT(TakeLog(), ElementsAre("down Tile", "up Tile"));
    // 90, not 100: the first 10 units of travel go into crossing the threshold and are not made up
    // later.
    EXPECT_NEAR(engine::RectTransform::Of(content)->AnchoredPosition().y, 90, 0.01f);

    // A larger threshold lets the same small movement click again.
    EventSystem::Current().SetDragThreshold(30);
    // The content has moved up by 90, so Tile now spans y -10..190 and holds both ends of this
    // drag. Its 20 units stay under the threshold of 30.
    Drag(FromCentre({0, 90}), FromCentre({0, 110}), 2);
    EXPECT_THAT(TakeLog(), ElementsAre("down Tile", "up Tile", "click Tile"));
}

TEST_F(EventSystemTest, EachTouchIsAPointerOfItsOwn) {
    MakeTarget(canvas, "Left", {200, 200}, {-300, 0}, true);
    MakeTarget(canvas, "Right", {200, 200}, {300, 0}, true);

    Touch(7, Touch::Phase::Began, FromCentre({-300, 0}));
    Touch(9, Touch::Phase::Began, FromCentre({300, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("enter Left 7", "down Left 7", "enter Right 9", "down Right 9"));
    EXPECT_EQ(EventSystem::Current().CurrentHovered(9)->Name(), "Right");
    EXPECT_EQ(engine::Input::TouchCount(), 2);

    Touch(9, Touch::Phase::Ended, FromCentre({300, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("up Right 9", "click Right 9", "exit Right 9"));
    EXPECT_EQ(EventSystem::Current().CurrentHovered(9), nullptr);
    // Finger 7 sent nothing new and still rests on Left.
    EXPECT_TRUE(EventSystem::Current().IsPointerOverGameObject());

    // A cancelled touch lets go without clicking.
    Touch(7, Touch::Phase::Canceled, FromCentre({-300, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("up Left 7", "exit Left 7"));

    // A tap that begins and ends within one frame still presses and clicks.
    Touch(3, Touch::Phase::Began, FromCentre({-300, 0}));
    Touch(3, Touch::Phase::Ended, FromCentre({-300, 0}));
    Step();
    EXPECT_THAT(TakeLog(),
                ElementsAre("enter Left 3", "down Left 3", "up Left 3", "click Left 3", "exit Left 3"));
}

TEST_F(EventSystemTest, SelectionMovesOnPressAndTheSelectedNodeGetsSubmitAndCancel) {
    Node* a = MakeTarget(canvas, "A", {100, 100}, {-300, 0});
    MakeTarget(canvas, "B", {100, 100}, {300, 0});
    auto& events = EventSystem::Current();

    events.SetSelected(a);
    EXPECT_THAT(TakeLog(), ElementsAre("select A"));
    PressKey(SDLK_RETURN);
    PressKey(SDLK_AC_BACK);
    EXPECT_THAT(TakeLog(), ElementsAre("submit A", "cancel A"));

    // A press on another selectable drops the selection (that one selects itself if it wants to).
    Tap(FromCentre({300, 0}));
    // The old selection is dropped before the down arrives, so a node that selects itself in its
    // down handler keeps the selection.
    EXPECT_THAT(TakeLog(), ElementsAre("enter B", "deselect A", "down B", "up B", "click B"));
    EXPECT_EQ(events.CurrentSelected(), nullptr);

    // A selected node that goes inactive is let go.
    events.SetSelected(a);
    a->SetActive(false);
    Step();
    EXPECT_EQ(events.CurrentSelected(), nullptr);
}

}  // namespace
