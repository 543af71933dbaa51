#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/Texture.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunQuilby;

// Pixels that clearly differ between two pictures of the same size, within rows [top, bottom).
int DifferentPixels(const engine::Texture& a, const engine::Texture& b, int top, int bottom) {
    int different = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const glm::ivec4 first(a.Pixel(x, y)), second(b.Pixel(x, y));
            const glm::ivec4 step = glm::abs(first - second);
            different += step.r + step.g + step.b > 24;
        }
    }
    return different;
}

// A first run of the launcher up to the home grid with the default channels, then three pictures of the
// page half a second apart. The icons loop on the one icon clock, so the channel tiles (the top three
// rows; the free cell below keeps its own animation) change between the pictures, while a picture taken
// of the same moment in a second run is the same.
TEST(HeadlessIconsTest, TheDefaultIconsMoveOnTheirTilesAndRunsRepeat) {
    testsupport::TempDir dir;
    const fs::path script = dir / "icons.txt";
    std::ofstream(script) << "2.0 tap 540 1200\n"  // the start screen
                             "9.0 tap 540 1216\n"  // the welcome's OK
                             "10.0 screenshot "
                          << (dir / "a.png").string() << "\n10.5 screenshot " << (dir / "b.png").string()
                          << "\n11.0 screenshot " << (dir / "c.png").string() << "\n";
    for (const char* data : {"first", "second"}) {
        ASSERT_EQ(RunQuilby("--headless --size 540x960 --fixed-step 0.05 --run-for 11.1 --input " +
                            script.string() + " --data-dir " + (dir / data).string()),
                  0);
        fs::rename(dir / "a.png", dir / (std::string(data) + "-a.png"));
        fs::rename(dir / "b.png", dir / (std::string(data) + "-b.png"));
        fs::rename(dir / "c.png", dir / (std::string(data) + "-c.png"));
    }
    auto a = engine::Texture::Load(dir / "first-a.png");
    auto b = engine::Texture::Load(dir / "first-b.png");
    auto c = engine::Texture::Load(dir / "first-c.png");
    auto again = engine::Texture::Load(dir / "second-b.png");
    ASSERT_TRUE(a && b && c && again);

    // The three rows of channel tiles on a 960-pixel-high picture.
    constexpr int kTop = 20, kBottom = 600;
    // Sparkles, swings and glints cover some hundreds of pixels of a picture this size.
    constexpr int kMoving = 300;
    EXPECT_GT(DifferentPixels(*a, *b, kTop, kBottom), kMoving);
    EXPECT_GT(DifferentPixels(*b, *c, kTop, kBottom), kMoving);
    EXPECT_EQ(DifferentPixels(*b, *again, kTop, kBottom), 0);
}

}  // namespace
