#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/MovementAnimation.h"
#include "app/PackageTools.h"
#include "channels/ZipPackage.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "support/MediaWav.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;

struct Run {
    int exitCode;
    std::string output;
};

// Runs the quilby executable with both of its output streams collected.
Run RunQuilby(const std::string& arguments) {
    const std::string command = std::string(QUILBY_BINARY) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A banner with a picture layer that moves and fades in, and an app-icon layer without media.
std::string BannerDocument(const std::vector<std::string>& mediaNames) {
    ChannelAnimation animation(CHANNELTYPE::BANNER);
    animation.name = "Sunrise";
    animation.id = 1709644029123;
    animation.SetupBackground();
    animation.background->initialColor = {0.1f, 0.1f, 0.2f, 1};
    for (const auto& name : mediaNames) {
        auto image = std::make_unique<AnimatedImage>();
        image->imageName = name;
        image->layer = 2;
        auto& move =
            static_cast<MovementAnimation&>(image->AddAnimation(std::make_unique<MovementAnimation>()));
        move.ease = engine::Ease::InOutSine;
        move.startTime = 0.5f;
        move.endTime = 2;
        move.loops = true;
        move.loopDelay = 0.25f;
        auto& fade = static_cast<FadeInAnimation&>(image->AddAnimation(std::make_unique<FadeInAnimation>()));
        fade.endTime = 0.5f;
        animation.AddImage(std::move(image));
    }
    auto icon = std::make_unique<AnimatedImage>();
    icon->isIcon = true;
    animation.AddImage(std::move(icon));
    return SerializeChannelAnimation(animation).value();
}

std::string SmallPng() {
    return engine::Texture::Solid(4, 4, {0.9f, 0.6f, 0.2f, 1})->EncodePng();
}

class PackCommandTest : public ::testing::Test {
protected:
    // The folder an author packs: the document, its picture and a sound.
    void MakeAuthorFolder() {
        fs::create_directories(folder_);
        WriteFile(folder_ / "animation.json", BannerDocument({"logo.png"}));
        WriteFile(folder_ / "logo.png", SmallPng());
        WriteFile(folder_ / "audio.wav", testsupport::MediaWav::Tone(8000, 1, 800));
    }

    int Pack(const fs::path& destination) {
        out_.str("");
        err_.str("");
        return PackageTools::Pack(folder_, destination, out_, err_);
    }

    testsupport::TempDir dir_;
    fs::path folder_ = dir_ / "sunrise";
    std::ostringstream out_;
    std::ostringstream err_;
};

TEST_F(PackCommandTest, APackedFolderInspectsWithItsLayersEffectsAndSound) {
    MakeAuthorFolder();
    const auto package = dir_ / "banner_sunrise.zip";

    const auto packed = RunQuilby("pack " + folder_.string() + " " + package.string());
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_NE(packed.output.find("logo.png"), std::string::npos) << packed.output;
    EXPECT_NE(packed.output.find("audio.wav"), std::string::npos) << packed.output;
    std::vector<std::string> names;
    for (const auto& stored : testsupport::ZipFiles::CentralDirectory(package)) names.push_back(stored.name);
    EXPECT_EQ(names, (std::vector<std::string>{"animation.json", "audio.wav", "logo.png"}));

    const auto inspected = RunQuilby("inspect " + package.string());
    ASSERT_EQ(inspected.exitCode, 0) << inspected.output;
    const std::string& text = inspected.output;
    for (const char* expected :
         {"Name: Sunrise", "Type: banner", "Background colour: #1A1A33FF", "Layers: 2",
          "1. logo.png  picture",
          "- MovementAnimation  0.5 s to 2 s, loops with a 0.25 s pause, ease InOutSine",
          "- FadeInAnimation  0 s to 0.5 s, ease OutQuad", "2. -  the channel's app icon", "Sound: audio.wav",
          "Problems: none"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_LT(text.find("MovementAnimation"), text.find("FadeInAnimation")) << "effects in the layer's order";
}

TEST_F(PackCommandTest, AFolderThePackageCouldNotCarryIsRefusedAndTheOldPackageStays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* message;
        const char* logged = nullptr;
    };
    const std::vector<Case> cases{
        {"no document", [](const fs::path& folder) { fs::remove(folder / "animation.json"); },
         "holds no animation.json"},
        {"a document the reader refuses",
         [](const fs::path& folder) {
             WriteFile(folder / "animation.json",
                       R"({"images":[{"animationList":[{"$type":"Wobble, Quilby"}]}]})");
         },
         "reader refused", "names no effect class: Wobble, Quilby"},
        {"a layer's media missing", [](const fs::path& folder) { fs::remove(folder / "logo.png"); },
         "layer 1 shows \"logo.png\""},
        {"a sub-folder", [](const fs::path& folder) { fs::create_directories(folder / "drafts"); },
         "is not a plain file"},
    };
    const auto package = dir_ / "banner_sunrise.zip";
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        fs::remove_all(folder_);
        MakeAuthorFolder();
        testCase.spoil(folder_);
        WriteFile(package, "the previous package");
        engine::LogCapture log;

        EXPECT_EQ(Pack(package), 1);
        EXPECT_NE(err_.str().find(testCase.message), std::string::npos) << err_.str();
        EXPECT_EQ(ReadFile(package), "the previous package");
        EXPECT_FALSE(fs::exists(dir_ / "banner_sunrise.zip.tmp"));
        if (testCase.logged) {
            EXPECT_TRUE(log.Contains(testCase.logged)) << "the reader's reason is logged";
        }
    }
}

TEST_F(PackCommandTest, AMediaNameWithDotsInsideIsPacked) {
    fs::create_directories(folder_);
    WriteFile(folder_ / "animation.json", BannerDocument({"intro..final.png"}));
    WriteFile(folder_ / "intro..final.png", SmallPng());
    const auto package = dir_ / "banner_intro.zip";

    ASSERT_EQ(Pack(package), 0) << err_.str();
    EXPECT_TRUE(ZipPackage::ReadEntry(package, "intro..final.png"));
}

TEST_F(PackCommandTest, APackageInsideTheFolderItPacksIsRefused) {
    MakeAuthorFolder();
    EXPECT_EQ(Pack(folder_ / "out.zip"), 1);
    EXPECT_NE(err_.str().find("must lie outside"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(folder_ / "out.zip"));
}

TEST_F(PackCommandTest, InspectListsMissingMediaUnusedEntriesAndUnsafeNames) {
    const auto package = dir_ / "banner_sunrise.zip";
    testsupport::ZipFiles::Write(
        package,
        {{"animation.json", BannerDocument({"logo.png", "ghost.png"})},
         {"logo.png", SmallPng()},
         {"notes.txt", "remember the sunrise"},
         {"../escape.png", SmallPng()},
         {"drafts/animation.json", "{}"},
         {"onlineinfo.json", R"({"authorName":"Ada","authorId":"a-1","animationId":"77","bundle":3})"}});
    std::ostringstream out;
    std::ostringstream err;

    ASSERT_EQ(PackageTools::Inspect(package, out, err), 0) << err.str();
    const std::string text = out.str();
    for (const char* expected :
         {"Author: Ada (a-1)", "Animation id: 77", "Bundle: 3", "Sound: none", "Problems: 4",
          "layer 2: its media \"ghost.png\" is missing from the package",
          "entry \"notes.txt\" is used by nothing", "entry \"../escape.png\" has an unsafe name",
          "entry \"drafts/animation.json\" has an unsafe name"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

TEST_F(PackCommandTest, InspectFindsADocumentTheLauncherWouldNotUnpack) {
    const auto package = dir_ / "nested.zip";
    testsupport::ZipFiles::Write(package, {{"drafts/animation.json", BannerDocument({})}});
    std::ostringstream out;
    std::ostringstream err;

    ASSERT_EQ(PackageTools::Inspect(package, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("animation.json is not at the top of the package"), std::string::npos)
        << out.str();
}

TEST_F(PackCommandTest, InspectOfWhatIsNoReadablePackageExitsWithTheReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::vector<const char*> reasons;
    };
    const std::vector<Case> cases{
        {"not a zip",
         [](const fs::path& path) { WriteFile(path, "just some text"); },
         {"is not a package that can be read"}},
        {"no document",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(path, {{"logo.png", SmallPng()}});
         },
         {"holds no animation.json"}},
        {"a broken document",
         [](const fs::path& path) {
             testsupport::ZipFiles::Write(path, {{"animation.json", "{\"type\": "}});
         },
         {"Unable to read the animation", "reader refused animation.json"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        const auto package = dir_ / "package.zip";
        testCase.make(package);

        const auto inspected = RunQuilby("inspect " + package.string());
        EXPECT_EQ(inspected.exitCode, 1) << inspected.output;
        for (const char* reason : testCase.reasons)
            EXPECT_NE(inspected.output.find(reason), std::string::npos) << reason << "\n" << inspected.output;
    }
}

TEST_F(PackCommandTest, ACommandWithTheWrongOperandsShowsItsUsage) {
    const auto run = RunQuilby("pack only-a-folder");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("quilby pack FOLDER OUT.zip"), std::string::npos) << run.output;
}

}  // namespace
