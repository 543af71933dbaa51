/*
 * Checks how an Exec line is split into arguments without a shell. Parse gets the line and the
 * entry's fields and returns either arguments or an error text. Accepted lines must have an empty
 * error, and refused lines must leave no arguments, so a caller can't start half a command. Each
 * test is a table, and each failure prints the line it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/desktop/ExecLine.h"

namespace {

using engine::ExecLine;
using Arguments = std::vector<std::string>;

// In order, the values for %i, %c and %k, as the cases below show.
const ExecLine::Fields kFields{"viewer-icon", "Image Viewer", "/usr/share/applications/viewer.desktop"};

TEST(ExecLineTest, FieldCodesAreRemovedOrExpandedForAStartWithNoFiles) {
    // File codes vanish because no file is passed, and a code that was a whole argument leaves no
    // empty one behind. Inside a longer word only the code goes, so --file= stays. The pair %% is
    // read first, so "%%f" gives %f and not a file code.
    const std::pair<const char*, Arguments> cases[] = {
        {"viewer %f", {"viewer"}},
        {"viewer %F %u %U", {"viewer"}},
        {"viewer %d %D %n %N %v %m", {"viewer"}},
        {"viewer %i", {"viewer", "--icon", "viewer-icon"}},
        {"viewer --name=%c", {"viewer", "--name=Image Viewer"}},
        {"viewer %k", {"viewer", "/usr/share/applications/viewer.desktop"}},
        {"viewer 100%%", {"viewer", "100%"}},
        {"viewer \"%%f\"", {"viewer", "%f"}},
        {"viewer --file=%f", {"viewer", "--file="}},
        {"  viewer   --a    --b  ", {"viewer", "--a", "--b"}},
    };
    for (const auto& [exec, arguments] : cases) {
        ExecLine::Result result = ExecLine::Parse(exec, kFields);
        EXPECT_EQ(result.error, "") << exec;
        EXPECT_EQ(result.arguments, arguments) << exec;
    }
    EXPECT_EQ(ExecLine::Parse("viewer %i", {}).arguments, Arguments{"viewer"}) << "no Icon key: %i goes";
}

TEST(ExecLineTest, QuotedArgumentsKeepTheirSpacesAndEscapedCharacters) {
    // Raw strings, so the backslashes are those of the Exec line. Quotes may begin in the middle
    // of a word, as in --title="A B", and an empty pair still counts as an argument. Shell
    // characters such as ; and | are plain text inside quotes.
    const std::pair<const char*, Arguments> cases[] = {
        {R"("/opt/My App/run" "two words")", {"/opt/My App/run", "two words"}},
        {R"(run "say \"hi\"" "cost \$5" "back\\slash" "\`tick\`")",
         {"run", "say \"hi\"", "cost $5", "back\\slash", "`tick`"}},
        {R"(run --title="A B" "")", {"run", "--title=A B", ""}},
        {R"(run "it's" "a;b|c&d>e")", {"run", "it's", "a;b|c&d>e"}},
    };
    for (const auto& [exec, arguments] : cases) {
        ExecLine::Result result = ExecLine::Parse(exec, kFields);
        EXPECT_EQ(result.error, "") << exec;
        EXPECT_EQ(result.arguments, arguments) << exec;
    }
}

TEST(ExecLineTest, ALineMeantForAShellOrOtherwiseBrokenIsRefusedWithItsReason) {
    // Removing %f or reading "" leaves no program name, so both fail like an empty line. %i is
    // refused inside a word because it expands to two arguments.
    const std::pair<const char*, const char*> cases[] = {
        {"", "names no program"},
        {"%f", "names no program"},
        {R"("")", "names no program"},
        {R"(run "open)", "has a quoted argument that is not closed"},
        {R"(run "a\b")", "has a backslash in quotes that escapes nothing it may escape"},
        {R"(run "$HOME")", "has an unescaped '$' in a quoted argument"},
        {R"(run "`id`")", "has an unescaped '`' in a quoted argument"},
        {"run; rm -rf ~", "has an unquoted reserved character ';'"},
        {"run $HOME", "has an unquoted reserved character '$'"},
        {"run 'quoted'", "has an unquoted reserved character '''"},
        {"run > out", "has an unquoted reserved character '>'"},
        {"run a|b", "has an unquoted reserved character '|'"},
        {"run %x", "has an unknown field code %x"},
        {"run 50%", "ends an argument with a lone '%'"},
        {"run --icon=%i", "has the field code %i inside an argument"},
    };
    for (const auto& [exec, error] : cases) {
        ExecLine::Result result = ExecLine::Parse(exec, kFields);
        EXPECT_EQ(result.error, error) << exec;
        EXPECT_TRUE(result.arguments.empty()) << exec;
    }
}

}  // namespace
