/*
 * Drives the launcher headless through a scripted first run, then judges it by its screenshots and
 * its log. Both tests share the steps to the home screen and the tap on the contacts tile. One
 * follows the open view through zoom, change of channel and return; the other presses the start
 * button on a simulated phone. Script positions are in design units while pictures are sampled in
 * pixels, half as many each way at 540x960.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glm/glm.hpp>

#include "engine/media/Texture.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunQuilby;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pixels are stored row by row with four bytes each, and the alpha is dropped. On a 540-wide
// picture {270, 940} starts at byte (940 * 540 + 270) * 4 = 2031480.
glm::vec3 PixelAt(const engine::Texture& texture, glm::ivec2 at) {
    const auto& pixels = texture.Pixels();
    size_t i =
        (static_cast<size_t>(at.y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(at.x)) * 4;
    return glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
}

// The first run's script up to the home screen: the start screen's tap, then the welcome's OK.
constexpr const char* kToHomeScreen =
    "2.0 tap 540 1200\n"
    "9.0 tap 540 1216\n";
// Page 0's second channel (contacts), the open view's right arrow and its two buttons, in design units.
constexpr const char* kContactsTile = "798 266";
constexpr const char* kRightArrow = "1010 960";
constexpr const char* kBackButton = "290 1770";
constexpr const char* kStartButton = "790 1770";

TEST(HeadlessOpenChannelTest, ATappedChannelZoomsOpenChangesWithTheArrowAndClosesBackToTheGrid) {
    testsupport::TempDir dir;
    const fs::path script = dir / "open.txt";
    const fs::path midZoom = dir / "mid.png";
    const fs::path open = dir / "open.png";
    const fs::path changed = dir / "changed.png";
    const fs::path grid = dir / "grid.png";
    const fs::path log = dir / "run.log";
    // The times are tied to the animations: 0.55 s after the tap the view must still be zooming,
    // and by 1.2 s it must be fully open. A change to the length of the zoom or of the channel
    // change needs new times here.
    std::ofstream(script) << kToHomeScreen << "10.0 tap " << kContactsTile << "\n"
                          << "10.55 screenshot " << midZoom.string() << "\n"
                          << "11.2 screenshot " << open.string() << "\n"
                          << "11.4 tap " << kRightArrow << "\n"
                          << "11.9 screenshot " << changed.string() << "\n"
                          << "12.2 tap " << kBackButton << "\n"
                          << "13.0 screenshot " << grid.string() << "\n";
    // The run must outlast the last screenshot at 13.0, and the fixed step of 0.05 s keeps each
    // picture at the same point of the animation.
    ASSERT_EQ(
        RunQuilby("--headless --size 540x960 --fixed-step 0.05 --run-for 13.2 --input " + script.string() +
                  " --data-dir " + (dir / "data").string() + " --log " + log.string()),
        0);
    const std::string text = ReadAll(log);
    EXPECT_EQ(text.find("[E]"), std::string::npos) << text;

    auto mid = engine::Texture::Load(midZoom);
    auto opened = engine::Texture::Load(open);
    auto next = engine::Texture::Load(changed);
    auto back = engine::Texture::Load(grid);
    ASSERT_TRUE(mid && opened && next && back);
    // Open, the screen is the contacts banner with the button bar along its foot.
    const glm::vec3 bar = PixelAt(*opened, {270, 940});
    EXPECT_LT(bar.r + bar.g + bar.b, 0.4f) << "the dark button bar";
    // This is the start button's place in the script, 790 1770, halved to pixels.
    const glm::vec3 start = PixelAt(*opened, {395, 885});
    EXPECT_GT(start.b, 0.8f) << "the blue start button";
    EXPECT_LT(start.r, 0.5f);
    // Where the contacts tile sits on the grid: its green, then its banner's glow, then the next channel's.
    const glm::ivec2 onTile{490, 30};
    // One pixel is compared across the four pictures, as the distance between two colours with
    // channels from 0 to 1. The middle picture must differ from both the open view and the grid;
    // matching either would mean that the zoom had already ended or had not begun.
    EXPECT_GT(glm::distance(PixelAt(*opened, onTile), PixelAt(*next, onTile)), 0.1f) << "another banner";
    EXPECT_GT(glm::distance(PixelAt(*mid, onTile), PixelAt(*opened, onTile)), 0.1f) << "still zooming";
    EXPECT_GT(glm::distance(PixelAt(*mid, onTile), PixelAt(*back, onTile)), 0.1f);
    const glm::vec3 tile = PixelAt(*back, onTile);
    EXPECT_GT(tile.g, 0.7f) << "back on the grid, the contacts tile shows again";
    EXPECT_LT(tile.r, 0.5f);
    EXPECT_LT(PixelAt(*back, {395, 885}).b, 0.5f) << "and the start button has gone";
}

// With --simulate-phone the launch shows up as a log line, so the test can check which target the
// channel asked for without a real phone.
TEST(HeadlessOpenChannelTest, TheStartButtonLaunchesTheChannelsTargetOnAPhone) {
    testsupport::TempDir dir;
    const fs::path script = dir / "start.txt";
    const fs::path log = dir / "run.log";
    // The button is tapped 1.2 s after the tile, the moment at which the other test finds the view
    // open.
    std::ofstream(script) << kToHomeScreen << "10.0 tap " << kContactsTile << "\n"
                          << "11.2 tap " << kStartButton << "\n";
    ASSERT_EQ(
        RunQuilby("--headless --simulate-phone --size 540x960 --fixed-step 0.05 --run-for 13.5 --input " +
                  script.string() + " --data-dir " + (dir / "data").string() + " --log " + log.string()),
        0);
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("Simulated phone: StartMainSelector android.intent.category.APP_CONTACTS"),
              std::string::npos)
        << text;
}

}  // namespace
