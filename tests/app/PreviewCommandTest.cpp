/*
 * Runs quilby --preview on packages made by the tests and judges the run from outside: by its exit
 * code, its printed text, the saved screenshot, and what it leaves in the data and temporary
 * folders. Packages that cannot be shown have to end the run before any stage appears. One banner
 * and one icon are played, and colours are read from their screenshots at chosen pixels.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "engine/media/Texture.h"
#include "support/MediaWav.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;

using Outcome = testsupport::QuilbyOutput;

// The size the runs draw at: the design space's shape, small enough to be quick.
constexpr int kWidth = 270;
// Each side is a quarter of the 1080 x 1920 design space, so a design length divided by 4 gives
// pixels.
constexpr int kHeight = 480;

// Keeps the test's own files in dir_ and gives the run temporary_ for itself, so that anything
// found there came from the run. The screenshot and data folder are only paths at first: unless a
// test creates them, their existence afterwards shows what the run did. Both are built from dir_,
// which has to stay declared before them.
class PreviewCommandTest : public ::testing::Test {
protected:
    // Runs quilby with both output streams collected and the system's temporary folder pointed at a
    // folder of the test's own, to see what the run leaves there.
    Outcome RunQuilby(const std::string& arguments) {
        return testsupport::RunQuilbyCollected(arguments, "TMPDIR=" + temporary_.Path().string());
    }
    // A headless run of the package, saving its last frame.
    Outcome Preview(const fs::path& package) {
        // Steps of 0.05 s over 1.5 s make about 30 frames, whatever the speed of the machine.
        return RunQuilby("--preview " + package.string() + " --headless --size " + std::to_string(kWidth) +
                         "x" + std::to_string(kHeight) + " --fixed-step 0.05 --run-for 1.5 --screenshot " +
                         screenshot_.string() + " --data-dir " + dataDir_.string());
    }
    bool LeftNothingInTheTemporaryFolder() const { return fs::is_empty(temporary_.Path()); }

    testsupport::TempDir dir_;
    testsupport::TempDir temporary_;
    fs::path screenshot_ = dir_ / "stage.png";
    fs::path dataDir_ = dir_ / "data";
};

std::string SolidPng(int size, glm::vec4 colour) {
    return engine::Texture::Solid(size, size, colour)->EncodePng();
}

// A document of the kind with a coloured background and, for each name, a still picture in the middle.
std::string Document(CHANNELTYPE type, glm::vec4 background, const std::vector<std::string>& pictures,
                     float duration = 5, glm::vec3 pictureScale = glm::vec3(1)) {
    // The pictures are only named here; the caller adds their files to the zip, or leaves one out
    // to test media that cannot be read. The duration is a parameter for the icon case that passes
    // 0.
    ChannelAnimation animation(type);
    animation.name = "Sunrise";
    animation.id = 1709644029123;
    animation.duration = duration;
    animation.SetupBackground();
    animation.background->initialColor = background;
    for (const auto& name : pictures) {
        auto image = std::make_unique<AnimatedImage>();
        image->imageName = name;
        image->layer = 1;
        image->initialLocalScale = pictureScale;
        animation.AddImage(std::move(image));
    }
    return SerializeChannelAnimation(animation).value();
}

// Rows follow one another with four bytes to a pixel: at a width of 270, pixel (2, 2) starts at (2
// x 270 + 2) x 4 = 2168. The position has to lie within the picture, as it is not checked here.
// The alpha is left out.
glm::vec3 PixelAt(const engine::Texture& texture, glm::ivec2 at) {
    const auto& pixels = texture.Pixels();
    const size_t i =
        (static_cast<size_t>(at.y) * static_cast<size_t>(texture.Width()) + static_cast<size_t>(at.x)) * 4;
    return glm::vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
}

// Measures one distance over the three channels together, on a scale from 0 to 1. With a single
// channel off, 12 steps of 255 (0.047) pass and 13 (0.051) do not.
void ExpectColour(const engine::Texture& picture, glm::ivec2 at, glm::vec3 expected, const char* what) {
    EXPECT_LT(glm::distance(PixelAt(picture, at), expected), 0.05f) << what << " at " << at.x << "," << at.y;
}

// The exit code tells two kinds of refusal apart: 1 when there is no package or document to read,
// 2 when the document is there but is refused or would never show anything.
TEST_F(PreviewCommandTest, APackageThatCannotBeShownIsRefusedWithItsReasonAndNoStage) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases{
        {"no file", [](const fs::path&) {}, 1, "there is no file"},
        {"not a package", [](const fs::path& path) { std::ofstream(path) << "just some text"; }, 1,
         "is not a package that can be read"},
        {"no document",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(path, {{"logo.png", SolidPng(4, glm::vec4(1))}});
         },
         1, "holds no animation.json"},
        {"a document the reader refuses",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(
                 path,
                 {{"animation.json", R"({"images":[{"animationList":[{"$type":"Wobble, Quilby"}]}]})"}});
         },
         2, "the launcher's reader refused the animation.json of"},
        {"a document that is not JSON",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(path, {{"animation.json", "{\"images\": ["}});
         },
         2, "the launcher's reader refused"},
        {"an icon whose loop has no length",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(
                 path, {{"animation.json", Document(CHANNELTYPE::ICON, glm::vec4(1), {}, 0)}});
         },
         2, "loops every 0 s, so nothing of it would ever show"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const fs::path package = dir_ / "package.zip";
        // The case without a file writes nothing, so a package left by another case would be
        // previewed in its place.
        fs::remove(package);
        testCase.make(package);

        const Outcome run = Preview(package);
        EXPECT_EQ(run.exitCode, testCase.exitCode) << run.output;
        EXPECT_NE(run.output.find("quilby --preview: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(testCase.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(screenshot_)) << "no stage was shown";
        EXPECT_FALSE(fs::exists(dataDir_));
        EXPECT_TRUE(LeftNothingInTheTemporaryFolder());
    }
}

TEST_F(PreviewCommandTest, ABannerFillsTheStageWithItsLayersAndLeavesTheDataFolderAsItWas) {
    const fs::path package = dir_ / "banner_sunrise.zip";
    testsupport::ZipFiles::Write(
        package, {{"animation.json", Document(CHANNELTYPE::BANNER, {1, 0, 0, 1}, {"logo.png"})},
                  {"logo.png", SolidPng(200, {0, 0, 1, 1})},
                  {"audio.wav", testsupport::MediaWav::Tone(8000, 1, 8000)}});
    // Unlike in the refusal test, the data folder exists beforehand and holds settings. The
    // listing after the run has to show that one file alone, with its text unchanged.
    fs::create_directories(dataDir_);
    std::ofstream(dataDir_ / "prefs.json") << R"({"MusicVolume": 0.5})";

    const Outcome run = Preview(package);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("[E]"), std::string::npos) << run.output;
    const auto picture = engine::Texture::Load(screenshot_);
    ASSERT_TRUE(picture);
    // Two opposite corners are read, each 2 pixels in from the edge: (2, 2) and (267, 477). Red at
    // both shows that the background reaches across the stage, and blue in the middle that the
    // picture lies over it.
    ExpectColour(*picture, {2, 2}, {1, 0, 0}, "the background to the very corner");
    ExpectColour(*picture, {kWidth - 3, kHeight - 3}, {1, 0, 0}, "the background to the very corner");
    ExpectColour(*picture, {kWidth / 2, kHeight / 2}, {0, 0, 1}, "the picture in the middle");

    std::vector<fs::path> kept;
    for (const auto& entry : fs::recursive_directory_iterator(dataDir_)) kept.push_back(entry.path());
    EXPECT_EQ(kept, std::vector<fs::path>{dataDir_ / "prefs.json"});
    std::ifstream prefs(dataDir_ / "prefs.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(prefs), {}), R"({"MusicVolume": 0.5})");
    EXPECT_TRUE(LeftNothingInTheTemporaryFolder());
}

TEST_F(PreviewCommandTest, AnIconPlaysInATileShapedFrameAndMediaThatCannotBeReadIsNamed) {
    const fs::path package = dir_ / "icon_sunrise.zip";
    testsupport::ZipFiles::Write(
        package,
        {{"animation.json", Document(CHANNELTYPE::ICON, {0, 1, 0, 1}, {"ghost.png"}, 5, {0.1f, 0.1f, 1})}});

    // The document names ghost.png but the zip has no such entry. That is reported as a message
    // and does not refuse the package: the exit code stays 0 and the background is still drawn.
    const Outcome run = Preview(package);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("quilby --preview: layer 1: its media \"ghost.png\" cannot be read"),
              std::string::npos)
        << run.output;
    const auto picture = engine::Texture::Load(screenshot_);
    ASSERT_TRUE(picture);
    // The tile, doubled, is 952 x 680 of the 1080 x 1920 design space: a quarter of it in these pixels.
    ExpectColour(*picture, {kWidth / 2 - 100, kHeight / 2 - 60}, {0, 1, 0}, "the icon's background");
    // In pixels the tile is 238 x 170 around the centre (135, 240), so it spans x 16 to 254 and y
    // 155 to 325. The point read before, (35, 180), lies inside it and away from the small layer
    // in the middle; this one, (135, 20), lies above it.
    ExpectColour(*picture, {kWidth / 2, 20}, glm::vec3(0x0e, 0x12, 0x1b) / 255.0f,
                 "the stage around the tile");
    EXPECT_TRUE(LeftNothingInTheTemporaryFolder());
}

}  // namespace
