/*
 * Checks keyboard-style focus: how it shares hover and selection with the mouse, and how the next
 * button in a direction is found. The event tests record lines into a shared log, while the
 * navigator tests lay real buttons out on the canvas and compare nodes or their names.
 * Reachability joins the two: a node that a tap could not hit can neither be submitted nor be a
 * candidate. A step after building or moving nodes comes before asking what is reachable.
 */
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "support/EventRecorder.h"
#include "support/UiFixture.h"

namespace {

using engine::EventSystem;
using engine::FocusNavigator;
using engine::Node;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::EventRecorder;

class FocusTest : public testsupport::UiFixture {
protected:
    Node* canvas = MakeCanvas();
    EventRecorder::Log log = std::make_shared<std::vector<std::string>>();

    Node* MakeButton(const char* name, glm::vec2 position, glm::vec2 size = {100, 60}) {
        Node* node = MakeImage(canvas, name, size, position);
        node->AddComponent<engine::Button>();
        return node;
    }
    Node* MakeTarget(const char* name, glm::vec2 position) {
        Node* node = MakeImage(canvas, name, {100, 60}, position);
        node->AddComponent<EventRecorder>(log);
        return node;
    }
    std::vector<std::string> TakeLog() { return std::exchange(*log, {}); }
    static std::vector<std::string> Names(const std::vector<Node*>& nodes) {
        std::vector<std::string> names;
        for (const Node* node : nodes) names.push_back(node->Name());
        return names;
    }
};

// The focus hovers as a pointer would and takes the hover from the resting mouse; the mouse moving
// takes it back.
TEST_F(FocusTest, TheFocusShowsAsHoverUntilThePointerMoves) {
    MakeTarget("Under mouse", {-200, 0});
    Node* focused = MakeTarget("Focused", {200, 0});
    MoveMouse(FromCentre({-200, 0}));
    Step();
    EXPECT_THAT(TakeLog(), ElementsAre("enter Under mouse"));

    // Takes effect at once, without a step: the hover moves over and the node is selected as well.
    EventSystem::Current().SetFocus(focused);
    EXPECT_THAT(TakeLog(), ElementsAre("exit Under mouse", "enter Focused", "select Focused"));
    Step(3);
    EXPECT_THAT(TakeLog(), IsEmpty()) << "the mouse resting does not take the hover back";

    // 10 units on, still over the same node, which spans x -250..-150: the movement itself ends
    // the focus, not a change of what lies under the mouse.
    MoveMouse(FromCentre({-190, 0}));
    Step();
    EXPECT_FALSE(EventSystem::Current().IsFocusShown());
    EXPECT_THAT(TakeLog(), ElementsAre("deselect Focused", "exit Focused", "enter Under mouse"));
}

// A press through the focus reaches only what a tap could.
TEST_F(FocusTest, SubmittingTheFocusNeedsItToBeReachable) {
    Node* focused = MakeTarget("Focused", {0, 0});
    // Made later, so it lies on top. It records nothing, but its image still stops a tap from
    // reaching Focused.
    Node* cover = MakeImage(canvas, "Cover", {400, 400});
    Step();
    // A covered node can take the focus; reachability counts when submitting.
    EventSystem::Current().SetFocus(focused);
    TakeLog();
    EXPECT_FALSE(EventSystem::Current().SubmitFocus());
    PressKey(SDLK_RETURN);
    EXPECT_THAT(TakeLog(), IsEmpty()) << "nor does Return reach it";
    cover->SetActive(false);
    Step();
    EXPECT_TRUE(EventSystem::Current().SubmitFocus());
    EXPECT_THAT(TakeLog(), ElementsAre("submit Focused"));
}

// Candidates are the buttons a tap could reach, in reading order; a move takes the nearest one that way,
// in line before out of it.
TEST_F(FocusTest, TheNavigatorWalksTheReachableButtonsByDirection) {
    //   A  B  C
    //   D     E      (F disabled under C, G covered)
    MakeButton("A", {-300, 200});
    MakeButton("B", {0, 200});
    MakeButton("C", {300, 200});
    MakeButton("D", {-300, 0});
    MakeButton("E", {300, -20});
    MakeButton("F", {300, -200})->GetComponent<engine::Button>()->SetInteractable(false);
    MakeButton("G", {0, -200});
    // Spans x -100..100 and y -300..-100, which takes in the whole of G.
    MakeImage(canvas, "Cover", {200, 200}, {0, -200});
    Step();
    const std::vector<Node*> candidates = FocusNavigator::Reachable(*canvas);
    EXPECT_THAT(Names(candidates), ElementsAre("A", "B", "C", "D", "E"));

    using Direction = FocusNavigator::Direction;
    struct Case {
        const char* from;
        Direction direction;
        const char* to;
    };
    // D to E counts as in line, though E sits 20 lower, as their 60-high boxes overlap. From B
    // nothing lies straight below: D is 200 down and E 220, both 300 aside, so D is nearer. An
    // empty name means there is nothing that way.
    const Case cases[] = {{"A", Direction::Right, "B"}, {"B", Direction::Right, "C"},
                          {"C", Direction::Right, ""},  {"A", Direction::Down, "D"},
                          {"C", Direction::Down, "E"},  {"D", Direction::Right, "E"},
                          {"E", Direction::Up, "C"},    {"B", Direction::Down, "D"},
                          {"D", Direction::Up, "A"},    {"E", Direction::Down, ""}};
    for (const Case& c : cases) {
        Node* next = FocusNavigator::Next(*canvas->Find(c.from), c.direction, candidates);
        EXPECT_EQ(next ? next->Name() : "", c.to) << "from " << c.from;
    }
}

// A list's entries come before what lies past it: those it hides are scrolled into view in turn.
TEST_F(FocusTest, AScrollViewWalksItsHiddenEntriesIntoViewBeforeLeavingIt) {
    // A viewport 300 high showing entries 0 to 2 of 10, 100 apart, and a button under it.
    Node* view = MakeImage(canvas, "View", {300, 300}, {0, 100});
    view->AddComponent<engine::RectMask>();
    // Its top edge is at -350 + 500 = 150, the top of the view. Entry i lies at 100 - 100 * i from
    // the view's centre, so Entry 2 ends at -145, just inside, and Entry 3 starts at -155, just
    // outside.
    Node* content = MakeRect(view, "Content", {300, 1000}, {0, -350});
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    scroll->SetContent(engine::RectTransform::Of(content));
    scroll->SetViewport(engine::RectTransform::Of(view));
    scroll->SetHorizontal(false);
    std::vector<Node*> entries;
    for (int i = 0; i < 10; ++i) {
        const std::string name = "Entry " + std::to_string(i);
        entries.push_back(
            MakeImage(content, name.c_str(), {280, 90}, {0, 450.0f - 100.0f * static_cast<float>(i)}));
        entries.back()->AddComponent<engine::Button>();
    }
    MakeButton("Below", {0, -150});
    Step();
    using Direction = FocusNavigator::Direction;
    EXPECT_THAT(Names(FocusNavigator::Reachable(*canvas)),
                ElementsAre("Entry 0", "Entry 1", "Entry 2", "Below"));
    // Hidden entries are no candidates, so a plain search from Entry 2 leaves the list. A caller
    // that wants them has to ask NextInScrollView first.
    EXPECT_EQ(FocusNavigator::Next(*entries[2], Direction::Down, FocusNavigator::Reachable(*canvas))->Name(),
              "Below");

    // Returns the entry and also scrolls to it; after the step the new position counts for
    // reachability.
    EXPECT_EQ(FocusNavigator::NextInScrollView(*entries[2], Direction::Down), entries[3]);
    Step();
    EXPECT_TRUE(EventSystem::Current().IsReachable(*entries[3])) << "scrolled into view";
    EXPECT_FALSE(EventSystem::Current().IsReachable(*entries[0]));
    EXPECT_EQ(FocusNavigator::NextInScrollView(*entries[1], Direction::Up), entries[0]);
    // Null at the end of the list, where a caller can turn to Next to go past it.
    EXPECT_EQ(FocusNavigator::NextInScrollView(*entries[9], Direction::Down), nullptr);
    EXPECT_EQ(FocusNavigator::NextInScrollView(*entries[3], Direction::Left), nullptr)
        << "the list does not scroll sideways";
}

}  // namespace
