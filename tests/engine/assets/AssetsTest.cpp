/*
 * Tests how asset paths are resolved below a root folder and how textures, sounds and layouts are
 * loaded from there. Most tests set up a root of their own with temporary files, ask Assets for a
 * path and compare the result with what was logged. A refused or failed load gives null or nothing
 * together with a logged error. The root and the caches are shared by the whole process, so scopes
 * and explicit resets keep the tests apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "support/AssetFiles.h"
#include "support/EngineStateScope.h"
#include "support/MediaWav.h"
#include "support/TempDir.h"

using engine::Assets;
using engine::LogCapture;
using engine::LogLevel;

namespace {

int ErrorCount(const LogCapture& log) {
    int errors = 0;
    // The comparison adds 1 for an error and 0 for any other level.
    for (const auto& line : log.Lines()) errors += line.level == LogLevel::Error;
    return errors;
}

TEST(AssetsTest, PathsThatCouldLeaveTheRootAreRefusedAndNothingOutsideIsRead) {
    testsupport::TempDir outer;
    // This file really exists one level above the root, so a path that got out would return its
    // text and fail the test.
    std::ofstream(outer / "secret.txt") << "outside";
    std::filesystem::create_directories(outer / "assets" / "sub");
    std::ofstream(outer / "assets" / "sub" / "inside.txt") << "inside";
    testsupport::EngineStateScope state(outer / "assets");

    EXPECT_EQ(Assets::ReadBytes("sub/inside.txt"), "inside");
    // Some of these would stay inside the root, such as "./sub/inside.txt" and "sub//inside.txt".
    // They are refused too, because only the plain form with single forward slashes is accepted.
    for (const char* path : {"../secret.txt", "sub/../../secret.txt", "/etc/passwd", "sub\\inside.txt",
                             "C:/secret.txt", "", "sub//inside.txt", "./sub/inside.txt", "sub/"}) {
        LogCapture log;
        EXPECT_EQ(Assets::Resolve(path), "") << path;
        // Counted right after Resolve, before the two loads below can add errors of their own. The
        // capture is new for each path, so the count starts at zero.
        EXPECT_EQ(ErrorCount(log), 1) << path;
        EXPECT_TRUE(log.Contains("Asset path refused")) << path;
        EXPECT_FALSE(Assets::ReadBytes(path)) << path;
        EXPECT_FALSE(Assets::Texture(path)) << path;
    }
}

TEST(AssetsTest, RootComesFromTheEngineThenTheEnvironmentThenTheBuild) {
    const char* outside = std::getenv("QUILBY_ASSETS");
    // Copied because changing the environment can invalidate the pointer from getenv. Afterwards
    // the pointer only tells whether the variable was set.
    std::string saved = outside ? outside : "";
    unsetenv("QUILBY_ASSETS");
    {
        // With no root given to the engine, the environment decides, and without that the folder
        // set at build time.
        testsupport::EngineStateScope shipped;
        EXPECT_EQ(Assets::Root(), QUILBY_ASSET_DIR);
        setenv("QUILBY_ASSETS", "/opt/quilby-assets", 1);
        EXPECT_EQ(Assets::Root(), "/opt/quilby-assets");
        EXPECT_EQ(Assets::Resolve("layouts/a.json"), "/opt/quilby-assets/layouts/a.json");
    }
    {
        // The root of the engine wins over the variable, which is still set. Its trailing slash
        // does not lead to a double one in the result.
        testsupport::EngineStateScope mine("/tmp/mine/");
        EXPECT_EQ(Assets::Resolve("layouts/a.json"), "/tmp/mine/layouts/a.json");
    }
    EXPECT_EQ(Assets::Root(), "/opt/quilby-assets") << "the engine's root goes with its state";
    unsetenv("QUILBY_ASSETS");
    EXPECT_EQ(Assets::Root(), QUILBY_ASSET_DIR);
    // Restores the value for later tests. If there was none, the variable is already unset by now.
    if (outside) setenv("QUILBY_ASSETS", saved.c_str(), 1);
}

TEST(AssetsTest, TexturesAndSoundsAreDecodedOnceAndShared) {
    testsupport::AssetFiles files;
    files.Write("textures/red.png", engine::Texture::Solid(3, 2, {1, 0, 0, 1})->EncodePng());
    files.Write("sounds/tone.wav", testsupport::MediaWav::Tone(44100, 2, 4410));

    auto texture = Assets::Texture("textures/red.png");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Name(), "textures/red.png");
    // The same object must come back, not just an equal picture.
    EXPECT_EQ(Assets::Texture("textures/red.png"), texture);

    auto clip = Assets::Audio("sounds/tone.wav");
    ASSERT_TRUE(clip);
    // 4410 frames at 44100 per second last 0.1 seconds.
    EXPECT_NEAR(clip->Length(), 0.1f, 0.002f);
    EXPECT_EQ(Assets::Audio("sounds/tone.wav"), clip);

    Assets::ClearCaches();
    EXPECT_NE(Assets::Texture("textures/red.png"), texture) << "a cleared cache reads the file again";
}

TEST(AssetsTest, MissingOrUndecodableAssetsAreNullWithALoggedError) {
    testsupport::AssetFiles files;
    files.Write("textures/text.png", "not a picture");
    files.Write("sounds/text.wav", "not a sound");
    struct Case {
        const char* path;
        bool texture;
        const char* logged;
    };
    // A missing file is logged with its path, while a file that exists but does not decode is
    // logged as not being a picture or a sound.
    for (const Case& c :
         {Case{"textures/missing.png", true, "textures/missing.png"},
          Case{"textures/text.png", true, "not a picture"}, Case{"sounds/text.wav", false, "not a sound"}}) {
        LogCapture log;
        bool loaded = c.texture ? Assets::Texture(c.path) != nullptr : Assets::Audio(c.path) != nullptr;
        EXPECT_FALSE(loaded) << c.path;
        EXPECT_TRUE(log.Contains(c.logged)) << c.path;
    }
}

TEST(AssetsTest, LayoutDocumentsMustBeJsonLayouts) {
    testsupport::AssetFiles files;
    struct Case {
        const char* text;
        const char* logged;  // null when the document is a layout
    };
    // A layout is a JSON object with "root" or "templates", and the one given must itself be an
    // object. Comments are accepted, but a missing closing brace makes the text no JSON at all.
    const Case cases[] = {
        {"{\"root\": {\"name\": \"A\"}}", nullptr},
        {"// comments are allowed\n{\"templates\": {\"T\": {}} /* here too */}", nullptr},
        {"<html>not json</html>", "is not JSON"},
        {"{\"root\": {\"name\": \"A\"}", "is not JSON"},
        {"[1, 2, 3]", "is not a layout"},
        {"{}", "is not a layout"},
        {"{\"root\": [1]}", "is not a layout"},
        {"{\"templates\": []}", "is not a layout"},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A path of its own for each case keeps the results apart and is part of the message
        // expected below, such as "layouts/case2.json is not JSON".
        std::string path = "layouts/case" + std::to_string(index++) + ".json";
        files.Write(path, c.text);
        LogCapture log;
        auto document = Assets::LayoutDocument(path);
        EXPECT_EQ(document != nullptr, c.logged == nullptr) << c.text;
        if (c.logged) {
            EXPECT_EQ(ErrorCount(log), 1) << c.text;
            EXPECT_TRUE(log.Contains(path + " " + c.logged)) << c.text;
        }
    }
}

}  // namespace
