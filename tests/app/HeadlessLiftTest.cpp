#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/FileContents.h"
#include "engine/media/Texture.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunQuilby;

glm::vec3 PixelAt(const engine::Texture& texture, int x, int y) {
    const auto& pixels = texture.Pixels();
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(x)) * 4;
    return glm::vec3(pixels[at], pixels[at + 1], pixels[at + 2]) / 255.0f;
}

// A first run on a full-size phone screen, driven by a script: past the start screen and the welcome,
// the shop channel (first cell of page 0) is lifted with both mouse buttons, rested on the right arrow
// until the page turns, and laid down on the first cell of page 1. Ten frames a second keep it short.
TEST(HeadlessLiftTest, AChannelCarriedOverTheRightArrowLandsOnTheNextPageAndItsFileFollows) {
    testsupport::TempDir dir;
    const fs::path script = dir / "lift.txt";
    const fs::path before = dir / "before.png";
    const fs::path after = dir / "after.png";
    const fs::path log = dir / "run.log";
    std::ofstream(script) << "2.0 tap 540 1200\n"  // the start screen
                             "9.0 tap 540 1216\n"  // the welcome's OK
                             "10.0 screenshot "
                          << before.string()
                          << "\n"
                             "10.5 move 282 266\n"
                             "10.6 down 282 266 left\n"
                             "10.6 down 282 266 right\n"
                             "10.8 move 600 600\n"
                             "11.0 move 1030 950\n"  // on the right arrow; the page turns a second later
                             "12.8 move 282 266\n"
                             "13.2 up 282 266 left\n"
                             "13.2 up 282 266 right\n"
                             "14.0 screenshot "
                          << after.string() << "\n";
    ASSERT_EQ(
        RunQuilby("--headless --size 1080x1920 --fixed-step 0.1 --run-for 14.5 --input " + script.string() +
                  " --data-dir " + (dir / "data").string() + " --log " + log.string()),
        0);

    std::ifstream logIn(log);
    std::string line;
    while (std::getline(logIn, line)) EXPECT_NE(line.rfind("[E]", 0), 0u) << line;

    const fs::path file = dir / "data" / "Channels" / "channel_quilby.market_1704103200000.json";
    auto saved = nlohmann::json::parse(engine::ReadWholeFile(file).value_or(""), nullptr, false);
    ASSERT_TRUE(saved.is_object()) << file;
    EXPECT_EQ(saved.value("gridNumber", -1), 1);
    EXPECT_EQ(saved.value("xPosition", -1), 0);
    EXPECT_EQ(saved.value("yPosition", -1), 0);

    auto first = engine::Texture::Load(before);
    auto last = engine::Texture::Load(after);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // The shop's violet on the first cell both times; beside it the contacts channel of page 0, then an
    // empty tile of page 1.
    for (const auto* shot : {first.get(), last.get()}) {
        glm::vec3 shop = PixelAt(*shot, 80, 150);
        EXPECT_GT(shop.b, 0.8f);
        EXPECT_LT(shop.g, 0.6f);
    }
    EXPECT_GT(PixelAt(*first, 620, 150).g, 0.6f);
    EXPECT_LT(PixelAt(*last, 620, 150).g, 0.2f);
}

}  // namespace
