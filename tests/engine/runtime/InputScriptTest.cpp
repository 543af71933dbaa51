/*
 * Checks the input script from its text to its effect on a running engine. The first tests parse
 * scripts and take events by time with TakeDue, with no engine involved. The later ones give a
 * script to an engine and step simulated seconds, watching how a wait for a node holds back the
 * events after it. Several sums rest on the script's clock standing still during a wait.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/runtime/InputScript.h"

using engine::InputScript;
using Kind = InputScript::Event::Kind;

namespace {

// The touch at 0.1 s is written fifth but comes out first, which shows the sorting. The comment
// line and the blank line add no events, leaving eleven.
TEST(InputScriptTest, ReadsEveryEventKindInTimeOrder) {
    auto script = InputScript::Parse(
        "# a comment line\n"
        "0.5 tap 540 960\n"
        "1.0 down 300 400 right   # trailing comment\n"
        "1.2 move 320 420\n"
        "1.4 up 320 420\n"
        "0.1 touch 7 down 100 200\n"
        "2.5 key Escape\n"
        "3.0 text hello world\n"
        "\n"
        "3.5 screenshot out/step.png\n"
        "4.0 pick my packages/icon_7.zip\n"
        "4.5 pick -\n"
        "5.0 quit\n");
    const auto& events = script.Events();
    ASSERT_EQ(events.size(), 11u);
    EXPECT_EQ(events[0].kind, Kind::Touch);
    EXPECT_EQ(events[0].touchId, 7);
    EXPECT_EQ(events[1].kind, Kind::Tap);
    EXPECT_EQ(events[1].position, glm::vec2(540, 960));
    EXPECT_TRUE(events[2].rightButton);
    EXPECT_FALSE(events[4].rightButton);
    EXPECT_EQ(events[5].key, SDLK_ESCAPE);
    EXPECT_EQ(events[6].text, "hello world");
    EXPECT_EQ(events[7].text, "out/step.png");
    EXPECT_EQ(events[8].kind, Kind::Pick);
    // The argument runs to the end of the line, so a path may contain spaces.
    EXPECT_EQ(events[8].text, "my packages/icon_7.zip");
    EXPECT_EQ(events[9].text, "-");
    EXPECT_EQ(events[10].kind, Kind::Quit);
    EXPECT_DOUBLE_EQ(script.EndTime(), 5.0);

    // The limit is inclusive: the events at 0.1, 0.5 and 1.0 s are due. Taking them changes the
    // script, so the same time asked again yields none.
    EXPECT_EQ(script.TakeDue(1.0).size(), 3u);
    EXPECT_EQ(script.TakeDue(1.0).size(), 0u) << "events are handed out once";
}

TEST(InputScriptTest, ALineThatDoesNotParseNamesItsNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"0.5 tap 540\n", "line 1"},
        {"0.5 tap 1 2\nsoon tap 1 2\n", "line 2"},
        {"0.5 tap 1 2\n\n# note\n1 jump 3 4\n", "line 4"},
        {"1 down 3 4 middle\n", "line 1"},
        {"1 touch 1 hover 3 4\n", "line 1"},
        {"1 key NoSuchKey\n", "line 1"},
        {"1 tap 3 4 5\n", "line 1"},
        {"1 quit now\n", "line 1"},
        {"-1 tap 3 4\n", "line 1"},
        {"1 pick\n", "line 1"},
    };
    for (const auto& [source, where] : cases) {
        try {
            // The second argument is the name that the message puts before the line number. An
            // exception of another type is not caught here and fails the test.
            InputScript::Parse(source, "script.txt");
            ADD_FAILURE() << "accepted: " << source;
        } catch (const InputScript::ParseError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("script.txt ") + where), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/runtime/Engine.h"
#include "support/EngineFixture.h"

namespace {

// The key shares the wait's time of 1.0 s and is due as well, yet it is held back. The second call
// gets it with the same time, so only the asking releases it, not the clock.
TEST(InputScriptTest, AWaitIsHandedOutLastOfItsBatch) {
    auto script = InputScript::Parse("0.5 tap 1 2\n1.0 wait Main/Shop/Views\n1.0 key Escape\n");
    const auto due = script.TakeDue(2.0);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[1].kind, Kind::Wait);
    EXPECT_EQ(due[1].text, "Main/Shop/Views");
    EXPECT_EQ(script.TakeDue(2.0).size(), 1u) << "what follows the wait comes at the next asking";
}

// Every test starts with Main/Target present but inactive, so a wait for it blocks until the test
// activates the node.
class InputScriptWaitTest : public testsupport::EngineFixture {
protected:
    InputScriptWaitTest() {
        target = engine::Node::Create("Target", engine::Node::Create("Main", Scene().Root()));
        target->SetActive(false);
    }
    engine::Node* target = nullptr;
    engine::LogCapture log;
};

TEST_F(InputScriptWaitTest, TheScriptClockStandsUntilTheNodeIsActive) {
    Engine().SetInputScript(InputScript::Parse("0.1 wait Main/Target\n0.5 quit\n"));
    StepSeconds(3);
    EXPECT_FALSE(Engine().QuitRequested());
    target->SetActive(true);
    // The clock stood at 0.1 s, so quit is 0.4 s away once the node is active: 0.3 s falls short,
    // and 0.2 s more passes it.
    StepSeconds(0.3);
    EXPECT_FALSE(Engine().QuitRequested()) << "the later event keeps its distance from the wait";
    StepSeconds(0.2);
    EXPECT_TRUE(Engine().QuitRequested());
}

// A script set while the engine runs plays from that moment, as one set before the first frame does.
TEST_F(InputScriptWaitTest, AScriptSetLaterCountsItsTimesFromWhenItWasSet) {
    // These two seconds pass before the script is set. Were they counted, both of its times would
    // already lie in the past.
    StepSeconds(2);
    EXPECT_TRUE(Engine().ScriptFinished());
    Engine().SetInputScript(InputScript::Parse("0.1 wait Main/Target\n0.5 quit\n"));
    StepSeconds(0.2);
    EXPECT_FALSE(Engine().ScriptFinished()) << "waiting";
    target->SetActive(true);
    StepSeconds(0.3);
    EXPECT_FALSE(Engine().QuitRequested());
    StepSeconds(0.2);
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_TRUE(Engine().ScriptFinished());
}

TEST_F(InputScriptWaitTest, AWaitPastAMinuteFailsTheRun) {
    // The quit at 100 s cannot come due within the 61 s stepped here, so a quit request must come
    // from the wait giving up. The two checks, at 59 s and 61 s, bracket the limit of 60 s.
    Engine().SetInputScript(InputScript::Parse("0 wait Main/Target\n100 quit\n"));
    StepSeconds(59);
    EXPECT_FALSE(Engine().QuitRequested());
    StepSeconds(2);
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_TRUE(log.Contains("The input script waited 60 s for Main/Target to be active; the run fails"));
}

}  // namespace
