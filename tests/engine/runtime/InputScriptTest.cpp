#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/runtime/InputScript.h"

using engine::InputScript;
using Kind = InputScript::Event::Kind;

namespace {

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
    EXPECT_EQ(events[8].text, "my packages/icon_7.zip");
    EXPECT_EQ(events[9].text, "-");
    EXPECT_EQ(events[10].kind, Kind::Quit);
    EXPECT_DOUBLE_EQ(script.EndTime(), 5.0);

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
            InputScript::Parse(source, "script.txt");
            ADD_FAILURE() << "accepted: " << source;
        } catch (const InputScript::ParseError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("script.txt ") + where), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace
