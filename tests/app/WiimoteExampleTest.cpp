/*
 * Runs the launcher headless with remote options and checks it from outside, through its exit
 * code, the dumped node tree, the report log and the printed output. One test follows a replay to
 * an open channel; the other gives options that must end the run with code 2 and a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Depth first, a node before its children; null when the name is absent or the value is no object,
// as with a dump that did not parse.
const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (node.contains("name") && node["name"] == name) return &node;
    if (!node.contains("children") || !node["children"].is_array()) return nullptr;
    for (const auto& child : node["children"]) {
        if (const nlohmann::json* found = FindNode(child, name)) return found;
    }
    return nullptr;
}

// The kept demonstration: a replayed remote (this machine has no Wii Remote) points at the first tile
// and presses A, and the channel opens; every report sent to it is in the log, in its line form.
TEST(WiimoteExampleTest, TheReplayedRemoteOpensTheFirstChannelAndItsOutputReportsAreLogged_ReplayedRemote) {
    testsupport::TempDir dir;
    const std::string examples = std::string(QUILBY_SOURCE_DIR) + "/examples/";
    ASSERT_EQ(testsupport::RunQuilby("--headless --size 1080x1920 --fixed-step 0.02 --data-dir " +
                                     (dir / "D").string() + " --input " + examples + "first-start.input" +
                                     " --wiimote-replay " + examples + "wiimote-open-channel.txt" +
                                     " --wiimote-log " + (dir / "out.log").string() + " --dump-tree " +
                                     (dir / "tree.json").string()),
              0);

    std::ifstream tree(dir / "tree.json");
    const nlohmann::json root = nlohmann::json::parse(tree, nullptr, false);
    const nlohmann::json* view = FindNode(root, "ChannelView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ((*view)["active"], true) << "the channel is open";

    std::ifstream log(dir / "out.log");
    // A time with exactly three decimals, a single 0, then one or more two-digit lowercase hex
    // bytes: "12.340 0 11 10" fits, "12.34 0 11 10" does not.
    const std::regex form(R"(\d+\.\d{3} 0( [0-9a-f]{2})+)");
    std::string line;
    int lines = 0, lights = 0, rumbles = 0;
    while (std::getline(log, line)) {
        ++lines;
        EXPECT_TRUE(std::regex_match(line, form)) << line;
        // Each match adds 1. The suffix takes in the single 0 before the bytes, so a longer report
        // that merely ends in 11 10 is not counted.
        lights += line.ends_with(" 0 11 10");
        rumbles += line.ends_with(" 0 15 01");
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(lights, 1) << "the main remote's light, once";
    EXPECT_GE(rumbles, 2) << "its arrival and the tile it points at";
}

TEST(WiimoteExampleTest, AReplayThatCannotBeReadOrRemoteOptionsWithoutTheLauncherExitWithTwoAndSayWhy) {
    testsupport::TempDir dir;
    struct Case {
        std::string arguments;
        std::string says;
    };
    const std::string missing = (dir / "missing.txt").string();
    // The arguments go last on the command line, so in the third case nothing follows the option
    // that needs a value.
    for (const Case& c : {Case{"--wiimote-replay " + missing, "cannot read " + missing},
                          Case{"--gallery --wiimote-log " + (dir / "out.log").string(), "take no --gallery"},
                          Case{"--wiimote-replay", "--wiimote-replay needs a value"}}) {
        SCOPED_TRACE(c.arguments);
        const auto run = testsupport::RunQuilbyCollected("--headless --run-for 0.1 --data-dir " +
                                                         (dir / "D").string() + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

}  // namespace
