/*
 * Starts the quilby program headless in its different modes and checks the results from outside:
 * exit code, screenshot, log and dumped node tree. The test scene is checked by colours at known
 * places and by its tree, the launcher and its preference list by searching the dump for named
 * nodes. RunForASecond is the common path for those searches: it runs, checks the log and returns
 * the parsed tree. Each test has its own temporary data folder, so no saved state passes between
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/media/Texture.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

using testsupport::RunQuilby;

// Four bytes per pixel, row by row, scaled from 0..255 to 0..1.
glm::vec4 PixelAt(const engine::Texture& texture, int x, int y) {
    const auto& pixels = texture.Pixels();
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(x)) * 4;
    return glm::vec4(pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]) / 255.0f;
}

// Design units from the top-left to the pixels of a 540-wide picture.
glm::ivec2 DesignToPixel(float x, float y) {
    // The design is 1080 units wide, so 540 pixels are half of it: (540, 840) becomes (270, 420).
    return {static_cast<int>(x / 2), static_cast<int>(y / 2)};
}

// The tolerance of 0.03 is between 7 and 8 steps of 255 in each channel; alpha is not compared.
void ExpectColorNear(glm::vec4 actual, glm::vec3 expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 0.03f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.03f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.03f) << what;
}

TEST(HeadlessRunTest, AScriptedRunSavesTheTestSceneAtTheRequestedSize) {
    testsupport::TempDir dir;
    auto png = dir / "shot.png";
    auto tree = dir / "tree.json";
    ASSERT_EQ(RunQuilby("--headless --test-scene --size 540x960 --run-for 1 --fixed-step 0.05 --data-dir " +
                        (dir / "data").string() + " --screenshot " + png.string() + " --dump-tree " +
                        tree.string()),
              0);
    auto shot = engine::Texture::Load(png);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), 540);
    EXPECT_EQ(shot->Height(), 960);

    auto at = [&](float x, float y) {
        glm::ivec2 pixel = DesignToPixel(x, y);
        return PixelAt(*shot, pixel.x, pixel.y);
    };
    // The colours are those of the test scene's own nodes. The two samples at x = 140 expect the
    // same dark background, which shows that nothing is drawn there.
    ExpectColorNear(at(540, 840), {0.22f, 0.78f, 0.72f}, "the top card, drawn last");
    ExpectColorNear(at(540, 1380), {0.62f, 0.48f, 0.98f}, "the stripe inside its window");
    ExpectColorNear(at(140, 1380), {0.09f, 0.11f, 0.18f}, "the stripe clipped outside its window");
    ExpectColorNear(at(540, 1660), {1, 1, 1}, "the bar half-way at one second");
    ExpectColorNear(at(140, 1660), {0.09f, 0.11f, 0.18f}, "where the bar started");

    std::ifstream in(tree);
    auto dump = nlohmann::json::parse(in);
    // Canvas and Bar are found by position, as the root's second child and the canvas's last one.
    // The name checks report it if the scene's order changes.
    const auto& canvas = dump["children"][1];
    EXPECT_EQ(canvas["name"], "Canvas");
    const auto& bar = canvas["children"].back();
    EXPECT_EQ(bar["name"], "Bar");
    EXPECT_NEAR(bar["rect"][0].get<float>(), 480, 1) << "x of the bar's left edge in design units";
    EXPECT_NEAR(bar["rect"][1].get<float>(), 1630, 1);
    EXPECT_EQ(bar["components"][0], "RectTransform");
}

TEST(HeadlessRunTest, ABadInputScriptStopsTheRunWithItsLineNumber) {
    testsupport::TempDir dir;
    std::ofstream(dir / "input.txt") << "0.1 tap 10 10\n0.2 wiggle 1 2\n";
    // popen reads only standard output, so 2>&1 brings the error message into the same pipe.
    std::string command = std::string(QUILBY_BINARY) + " --headless --run-for 1 --data-dir " +
                          (dir / "data").string() + " --input " + (dir / "input.txt").string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // pclose waits for the program and returns a wait status, from which WEXITSTATUS takes the
    // exit code.
    int status = pclose(pipe);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(output.find("input.txt line 2"), std::string::npos) << output;
}

// The node of this name anywhere below, depth first.
const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    // A node is tested before its children, so the topmost match on a branch wins. Each node must
    // have both "name" and "children", since reading a missing key of a const json object is
    // undefined. The result points into the tree passed in, which must outlive it; nullptr means
    // no match.
    if (node["name"] == name) return &node;
    for (const auto& child : node["children"]) {
        if (const auto* found = FindNode(child, name)) return found;
    }
    return nullptr;
}

// rfind with position 0 matches only at the start of a line, so "[E]" inside a message does not
// count.
void ExpectNoErrorIn(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) EXPECT_NE(line.rfind("[E]", 0), 0u) << line;
}

// Runs the launcher headless for a second with the flags and hands back the node tree it dumped; its log
// must hold no error.
nlohmann::json RunForASecond(const testsupport::TempDir& dir, const std::string& flags) {
    const auto log = dir / "run.log";
    const auto tree = dir / "tree.json";
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(RunQuilby("--headless --run-for 1 --fixed-step 0.05 " + flags + " --data-dir " +
                        (dir / "data").string() + " --log " + log.string() + " --dump-tree " + tree.string()),
              0);
    ExpectNoErrorIn(log);
    std::ifstream in(tree);
    // Exceptions are turned off: a dump that cannot be parsed comes back as a discarded value
    // instead of throwing.
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(HeadlessRunTest, TheLauncherStartsIntoTheHomeScreenAndShowsAPopupWhenAsked) {
    testsupport::TempDir dir;
    const auto dump = RunForASecond(dir, "--popup popup.welcome");
    const auto* clock = FindNode(dump, "ClockBar");
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE((*clock)["active"].get<bool>());
    // The dump measures y downwards from the top in design units, so a large value means low on
    // the screen.
    EXPECT_GT((*clock)["rect"][1].get<float>(), 1500) << "the clock bar sits at the bottom";
    const auto* date = FindNode(*clock, "Date");
    ASSERT_NE(date, nullptr);
    EXPECT_NE((*date)["text"].get<std::string>().find('/'), std::string::npos)
        << "the date is drawn, not its id";
    const auto* popupView = FindNode(dump, "popupView");
    ASSERT_NE(popupView, nullptr);
    EXPECT_TRUE((*popupView)["active"].get<bool>());
    // The search starts at popupView, since a name as general as Text could match another node
    // first if it started at the root.
    const auto* text = FindNode(*popupView, "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_NE((*text)["text"].get<std::string>().find("Welcome"), std::string::npos);
}

TEST(HeadlessRunTest, TheGalleryRunsWithoutAnError) {
    testsupport::TempDir dir;
    auto log = dir / "run.log";
    auto png = dir / "gallery.png";
    ASSERT_EQ(RunQuilby("--headless --gallery --run-for 1 --fixed-step 0.05 --data-dir " +
                        (dir / "data").string() + " --log " + log.string() + " --screenshot " + png.string()),
              0);
    ExpectNoErrorIn(log);
    auto shot = engine::Texture::Load(png);
    ASSERT_NE(shot, nullptr);
    // No --size is given, so this also pins the default width.
    EXPECT_EQ(shot->Width(), 1080);
}

// The preference list drawn over the launcher, translated, with its values read from the store.
TEST(HeadlessRunTest, ThePreferenceListShowsOverTheLauncher) {
    testsupport::TempDir dir;
    const auto dump = RunForASecond(dir, "--preferences");
    const auto* list = FindNode(dump, "PreferencesCanvas");
    ASSERT_NE(list, nullptr);
    const auto* pages = FindNode(*list, "NumberOfPages");
    ASSERT_NE(pages, nullptr);
    const auto* title = FindNode(*pages, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"].get<std::string>(), "Number of pages");
    const auto* field = FindNode(*pages, "Text");
    ASSERT_NE(field, nullptr);
    // The data folder is new, so this is the value shown before the user has stored any.
    EXPECT_EQ((*field)["text"].get<std::string>(), "4");
}

}  // namespace
