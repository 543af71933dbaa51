#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The clock and the date show the time of day, the one thing a run may take from the wall clock.
void DropTimeOfDay(nlohmann::json& node) {
    const std::string name = node.value("name", "");
    if (name == "Clock" || name == "Date") node.erase("children");
    if (node.contains("children"))
        for (auto& child : node["children"]) DropTimeOfDay(child);
}

struct Outcome {
    nlohmann::json tree;
    std::string screenshot;
};

// A first start, the welcome closed and the shop opened while the icons play, with the workers (loading,
// the banner's sound) ending at once or lingering after their work. Full size, where the banner's zoomed
// layers make the software renderer's largest triangles.
Outcome RunScript(const fs::path& dir, const std::string& name, int workerDelayMs) {
    const fs::path script = dir / "script.input";
    std::ofstream(script) << "2.0 tap 540 1200\n"
                             "9.0 tap 540 1216\n"
                             "10.0 tap 280 200\n";
    const fs::path tree = dir / (name + ".json"), screenshot = dir / (name + ".png");
    const std::string command = "env QUILBY_WORKER_FINISH_DELAY_MS=" + std::to_string(workerDelayMs) + " " +
                                QUILBY_BINARY + " --headless --size 1080x1920 --fixed-step 0.016666667" +
                                " --run-for 12 --data-dir " + (dir / name).string() + " --input " +
                                script.string() + " --dump-tree " + tree.string() + " --screenshot " +
                                screenshot.string() + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Outcome outcome{nlohmann::json::parse(ReadAll(tree), nullptr, false), ReadAll(screenshot)};
    DropTimeOfDay(outcome.tree);
    return outcome;
}

TEST(RepeatableRunTest, AScriptedRunEndsTheSameHoweverLongItsWorkersTake) {
    testsupport::TempDir dir;
    const Outcome quick = RunScript(dir.Path(), "quick", 0);
    ASSERT_FALSE(quick.tree.is_discarded());
    ASSERT_FALSE(quick.screenshot.empty());
    const Outcome slow = RunScript(dir.Path(), "slow", 60);
    EXPECT_EQ(quick.tree, slow.tree);
    EXPECT_TRUE(quick.screenshot == slow.screenshot) << "the screenshots differ";
}

}  // namespace
