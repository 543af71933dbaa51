/*
 * Tests the pack and inspect commands, some by running the quilby executable and others by calling
 * PackageTools directly with string streams. Documents are built as ChannelAnimation objects and
 * serialized, or written as raw JSON. They go either into a folder for Pack or straight into a zip
 * for Inspect, which lets the tests inspect packages that Pack would refuse. The checks rest on
 * exit codes and pieces of the printed text: inspect gives 0 for a package without problems, 2 for
 * one with problems and 1 for one it cannot read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/FadeOutAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/ShadowAnimation.h"
#include "app/PackageTools.h"
#include "channels/ZipPackage.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "support/MediaGifWriter.h"
#include "support/MediaVideoWriter.h"
#include "support/MediaWav.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace quilby;

using Run = testsupport::QuilbyOutput;

// Runs the quilby executable with both of its output streams collected.
Run RunQuilby(const std::string& arguments) {
    return testsupport::RunQuilbyCollected(arguments);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed before the function returns and the
    // file can be read at once. Binary mode keeps picture and sound bytes as they are. The parent
    // folder has to exist already.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A banner with a picture layer that moves and fades in, and an app-icon layer without media.
std::string BannerDocument(const std::vector<std::string>& mediaNames) {
    // Each name gives one picture layer, in order, and the icon layer comes last: one name makes
    // two layers, an empty list only the icon's. The names are just written down; the caller
    // supplies the media, or leaves one out to get a layer whose media is missing.
    ChannelAnimation animation(CHANNELTYPE::BANNER);
    animation.name = "Sunrise";
    animation.id = 1709644029123;
    animation.SetupBackground();
    // Inspect is expected to print this as #1A1A33FF: 0.1 x 255 = 25.5 shows as 1A (26), and 0.2 x
    // 255 = 51 shows as 33.
    animation.background->initialColor = {0.1f, 0.1f, 0.2f, 1};
    for (const auto& name : mediaNames) {
        auto image = std::make_unique<AnimatedImage>();
        image->imageName = name;
        image->layer = 2;
        auto& move =
            static_cast<MovementAnimation&>(image->AddAnimation(std::make_unique<MovementAnimation>()));
        // The report test expects these values as "0.5 s to 2 s, loops with a 0.25 s pause, ease
        // InOutSine", so a change here needs one there. The fade below keeps its default start and
        // ease, which are expected as 0 s and OutQuad.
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

// A GIF of 4 x 2 pixels with three frames of one colour each.
testsupport::MediaGifWriter ThreeFrameGif() {
    // Frame n is filled with colour n of this list. The size and the number of frames come back in
    // the expected text "3 frames of 4x2".
    testsupport::MediaGifWriter gif(4, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
    for (std::uint8_t colour = 0; colour < 3; ++colour)
        gif.Add(testsupport::MediaGifWriter::Filled(0, 0, 4, 2, colour));
    return gif;
}

// A layer showing media, from start to end.
AnimatedImage& AddMediaLayer(ChannelAnimation& animation, const std::string& media, float start = 0,
                             float end = -1) {
    // The extension decides the kind of layer: .gif and .mkv set their flag, and any other name
    // stays a still picture. An end of -1 means that the layer never ends. The animation owns the
    // layer, so the reference returned must not outlive it.
    auto image = std::make_unique<AnimatedImage>();
    image->imageName = media;
    image->isGif = media.ends_with(".gif");
    image->isVideo = media.ends_with(".mkv");
    image->startTime = start;
    image->endTime = end;
    animation.AddImage(std::move(image));
    return *animation.images.back();
}

// Hands the layer a new effect and returns a reference to it, so that a case can go on to set its
// loop. The class cannot be deduced from the arguments and has to be named, as in
// AddEffect<ScrollAnimation>(layer, 0, -1). The downcast holds because the object was created as
// that class in the same expression.
template <class Effect>
Effect& AddEffect(AnimatedImage& image, float start, float end) {
    auto& effect = static_cast<Effect&>(image.AddAnimation(std::make_unique<Effect>()));
    effect.startTime = start;
    effect.endTime = end;
    return effect;
}

// Each test gets a fixture, and so a temporary folder, of its own. The folder_ member is only a
// path until a test creates the folder, and it is built from dir_, which therefore has to stay
// declared before it.
class PackCommandTest : public ::testing::Test {
protected:
    // The folder an author packs: the document, its picture and a sound.
    void MakeAuthorFolder() {
        // On a folder that already exists this rewrites the three files but removes nothing else.
        fs::create_directories(folder_);
        WriteFile(folder_ / "animation.json", BannerDocument({"logo.png"}));
        WriteFile(folder_ / "logo.png", SmallPng());
        WriteFile(folder_ / "audio.wav", testsupport::MediaWav::Tone(8000, 1, 800));
    }

    // Empties both streams first, so that a check on err_ sees the text of the latest call only.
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

// Goes the whole way round through the executable: what pack writes is what inspect then reads, so
// the expected report follows from the values set in BannerDocument.
TEST_F(PackCommandTest, APackedFolderInspectsWithItsLayersEffectsAndSound) {
    MakeAuthorFolder();
    const auto package = dir_ / "banner_sunrise.zip";

    const auto packed = RunQuilby("pack " + folder_.string() + " " + package.string());
    ASSERT_EQ(packed.exitCode, 0) << packed.output;
    EXPECT_NE(packed.output.find("logo.png"), std::string::npos) << packed.output;
    EXPECT_NE(packed.output.find("audio.wav"), std::string::npos) << packed.output;
    std::vector<std::string> names;
    // The full list is compared, in alphabetical order, so an extra entry in the package fails the
    // test as well.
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

// Each case spoils a good folder in one way. Pack has to return 1, name the cause on the error
// stream, keep the earlier package byte for byte and leave no .tmp file beside it.
TEST_F(PackCommandTest, AFolderThePackageCouldNotCarryIsRefusedAndTheOldPackageStays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        const char* message;
        // Text that the log has to contain; null skips that check.
        const char* logged = nullptr;
    };
    const std::vector<Case> cases{
        {"no document", [](const fs::path& folder) { fs::remove(folder / "animation.json"); },
         "holds no animation.json"},
        {"a document the reader refuses",
         [](const fs::path& folder) {
             // This is valid JSON with an effect type that matches no class, so the refusal comes
             // from the reader's own rules and not from the JSON syntax.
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
        // Rewriting the files would not remove what a case adds, such as the drafts folder.
        // Clearing the folder first lets the cases stand in any order.
        fs::remove_all(folder_);
        MakeAuthorFolder();
        testCase.spoil(folder_);
        // Deliberately no zip: the plain text makes it easy to tell an untouched file from a
        // rewritten one.
        WriteFile(package, "the previous package");
        // Made before Pack so that it catches what the call logs, and made anew for each case so
        // that a line from an earlier case cannot match.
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

// Two dots within a name are no step to the parent folder: "intro..final.png" has to be packed,
// while inspect reports "../escape.png" in a later test.
TEST_F(PackCommandTest, AMediaNameWithDotsInsideIsPacked) {
    fs::create_directories(folder_);
    WriteFile(folder_ / "animation.json", BannerDocument({"intro..final.png"}));
    WriteFile(folder_ / "intro..final.png", SmallPng());
    const auto package = dir_ / "banner_intro.zip";

    ASSERT_EQ(Pack(package), 0) << err_.str();
    EXPECT_TRUE(ZipPackage::ReadEntry(package, "intro..final.png"));
}

// The destination lies in the folder being read, so the output would be among its own input. Pack
// has to refuse this without leaving a file there.
TEST_F(PackCommandTest, APackageInsideTheFolderItPacksIsRefused) {
    MakeAuthorFolder();
    EXPECT_EQ(Pack(folder_ / "out.zip"), 1);
    EXPECT_NE(err_.str().find("must lie outside"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(folder_ / "out.zip"));
}

TEST_F(PackCommandTest, InspectListsMissingMediaUnusedEntriesAndUnsafeNames) {
    const auto package = dir_ / "banner_sunrise.zip";
    // Written directly because Pack would refuse such content. The four problems are ghost.png,
    // which layer 2 names but no entry holds, the unused notes.txt, and the two entries with a
    // folder in their name. The onlineinfo.json entry is no problem; it supplies the author, id
    // and bundle lines.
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

    ASSERT_EQ(PackageTools::Inspect(package, out, err), 2) << err.str();
    const std::string text = out.str();
    for (const char* expected :
         {"Author: Ada (a-1)", "Animation id: 77", "Bundle: 3", "Sound: none", "Problems: 4",
          "layer 2: its media \"ghost.png\" is missing from the package",
          "entry \"notes.txt\" is used by nothing", "entry \"../escape.png\" has an unsafe name",
          "entry \"drafts/animation.json\" has an unsafe name"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// Each layer's media goes through the launcher's decoders: what it decodes to, or why it does not, and a
// layer that does not decode is a problem.
TEST_F(PackCommandTest, InspectDecodesEveryLayersMediaAndCountsWhatDoesNotDecode) {
    ChannelAnimation animation(CHANNELTYPE::BANNER);
    animation.SetupBackground();
    const auto gif = ThreeFrameGif();
    // The writer takes a path, so the clip goes to disk first and its bytes are read back for the
    // zip below.
    ASSERT_EQ(testsupport::MediaVideoWriter::Write(dir_ / "clip.mkv", 16, 8, {{255, 0, 0}, {0, 0, 255}}, 10),
              "");
    // Each kind of media comes once whole and once broken. The torn picture keeps its first 20
    // bytes, the cut GIF stops 3 bytes before the end of its second frame, so that one frame still
    // decodes, and the fake video is plain text. These three make up the expected "Problems: 3".
    const std::vector<testsupport::ZipFiles::Entry> media{
        {"logo.png", SmallPng()},
        {"torn.png", SmallPng().substr(0, 20)},
        {"stars.gif", gif.Bytes()},
        {"cut.gif", gif.Bytes().substr(0, gif.FrameEnds()[1] - 3)},
        {"clip.mkv", ReadFile(dir_ / "clip.mkv")},
        {"fake.mkv", "no video at all"},
    };
    // Layers follow the order of the list, and the report numbers them from 1: the entry at index
    // 3, cut.gif, is layer 4.
    for (const auto& entry : media) AddMediaLayer(animation, entry.name);
    // A second layer on an entry already in use: the zip holds logo.png once, and it has to decode
    // for layer 7 as it does for layer 1.
    AddMediaLayer(animation, "logo.png");
    auto entries = media;
    entries.push_back({"animation.json", SerializeChannelAnimation(animation).value()});
    const auto package = dir_ / "media.zip";
    testsupport::ZipFiles::Write(package, entries);

    const auto inspected = RunQuilby("inspect " + package.string());
    EXPECT_EQ(inspected.exitCode, 2) << inspected.output;
    const std::string& text = inspected.output;
    // Line breaks and indents are part of the expected text, so each result has to stand right
    // below its own layer's line. Where a reason follows, the text stops after the colon and
    // leaves the decoder's wording open.
    for (
        const char* expected :
        {"1. logo.png  picture, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n     decodes to 4x4\n",
         "2. torn.png  picture, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n     does not "
         "decode: ",
         "3. stars.gif  GIF, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n"
         "     decodes to 3 frames of 4x2\n",
         "4. cut.gif  GIF, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n"
         "     breaks after 1 frame of 4x2: ",
         "5. clip.mkv  video, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n"
         "     decodes to pictures of 16x8\n",
         "6. fake.mkv  video, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n     does not decode: ",
         "7. logo.png  picture, drawing layer 0, from 0 s, never ends, tint #FFFFFFFF\n     decodes to 4x4\n",
         "Problems: 3\n", "layer 2: its media \"torn.png\" does not decode: ",
         "layer 4: its media \"cut.gif\" breaks after 1 frame of 4x2: ",
         "layer 6: its media \"fake.mkv\" does not decode: "}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// An effect whose window never opens while its layer is shown never runs; a fade-in that starts after its
// layer appears fades to the opacity the layer already has, so it never shows.
TEST_F(PackCommandTest, InspectSaysWhichLayersAndEffectsNeverShowOrNeverRun) {
    // Every case starts from the same single layer showing logo.png, which build then alters.
    struct Case {
        const char* what;
        CHANNELTYPE type;
        std::function<void(AnimatedImage&)> build;
        // Expected in the report; none means the package inspects clean.
        std::vector<const char*> expected;
    };
    const auto banner = CHANNELTYPE::BANNER;
    const auto icon = CHANNELTYPE::ICON;
    // Many cases differ from a neighbour in one point that turns the result: a window from 0 s to
    // -1 s is a problem for a scroll but not for a shadow, and a late fade-in is one only if
    // nothing hid the layer before it. Keep both sides when changing a rule.
    const std::vector<Case> cases{
        {"a scroll whose end is -1",
         banner,
         [](AnimatedImage& layer) { AddEffect<ScrollAnimation>(layer, 0, -1); },
         {"- ScrollAnimation  0 s to -1 s, never runs\n",
          "layer 1, effect 1 (ScrollAnimation) never runs: it ends at -1 s, not after its start at 0 s"}},
        {"a shadow whose end is -1 stays on",
         banner,
         [](AnimatedImage& layer) { AddEffect<ShadowAnimation>(layer, 0, -1); },
         {}},
        {"an effect after its layer has gone",
         banner,
         [](AnimatedImage& layer) {
             // The layer is shown from 0 s to 1 s and the effect runs from 2 s to 3 s, so the two
             // never meet.
             layer.endTime = 1;
             AddEffect<MovementAnimation>(layer, 2, 3);
         },
         {"layer 1, effect 1 (MovementAnimation) never runs: its window lies outside the time its layer is "
          "shown, from 0 s to 1 s"}},
        {"a looping effect that comes round while its layer shows",
         banner,
         [](AnimatedImage& layer) {
             // A round takes 0.5 s and the pause another 0.5 s, so the effect starts anew each
             // second. Its first window closes long before the layer appears at 5 s, but a later
             // round falls within the time shown.
             layer.startTime = 5;
             auto& move = AddEffect<MovementAnimation>(layer, 0, 0.5f);
             move.loops = true;
             move.loopDelay = 0.5f;
         },
         {}},
        {"a fade-in after its layer appears",
         banner,
         [](AnimatedImage& layer) { AddEffect<FadeInAnimation>(layer, 1.5f, 2.3f); },
         {"- FadeInAnimation  1.5 s to 2.3 s, ease OutQuad, never shows\n",
          "layer 1, effect 1 (FadeInAnimation) never shows: its layer appears at 0 s"}},
        {"a fade-in that starts with its layer",
         banner,
         [](AnimatedImage& layer) {
             // Layer and fade both start at 1.5 s, so the layer is not seen at full opacity before
             // the fade begins.
             layer.startTime = 1.5f;
             AddEffect<FadeInAnimation>(layer, 1.5f, 2.3f);
         },
         {}},
        {"a fade-in of a transparent layer",
         banner,
         [](AnimatedImage& layer) {
             // The same late fade-in as in the reported case, but the layer's own alpha is 0, and
             // the report has to stay silent.
             layer.initialColor.a = 0;
             AddEffect<FadeInAnimation>(layer, 1.5f, 2.3f);
         },
         {}},
        {"a fade-in after a fade-out",
         banner,
         [](AnimatedImage& layer) {
             // The fade-out is over at 1 s, so the fade-in at 1.5 s has a hidden layer to bring
             // back.
             AddEffect<FadeOutAnimation>(layer, 0, 1);
             AddEffect<FadeInAnimation>(layer, 1.5f, 2.3f);
         },
         {}},
        {"an icon's effect past its loop",
         icon,
         [](AnimatedImage& layer) { AddEffect<MovementAnimation>(layer, 6, 7); },
         {"layer 1, effect 1 (MovementAnimation) never runs: its window lies outside the time its layer is "
          "shown, from 0 s to 5 s"}},
        {"an icon's layer past its loop",
         icon,
         [](AnimatedImage& layer) {
             // Layer and effect both lie past the icon's loop of 5 s, yet a single problem is
             // expected: the layer's, with none added for its effect.
             layer.startTime = 6;
             AddEffect<MovementAnimation>(layer, 6, 7);
         },
         {"drawing layer 0, from 6 s, never ends, tint #FFFFFFFF, never shows\n",
          "layer 1 never shows: it starts at 6 s, after the icon's loop of 5 s ends"}},
        {"a layer that ends before it starts",
         banner,
         [](AnimatedImage& layer) {
             layer.startTime = 2;
             layer.endTime = 1;
         },
         {"layer 1 never shows: it ends at 1 s, not after its start at 2 s"}},
        {"a disabled layer is hidden on purpose",
         banner,
         [](AnimatedImage& layer) {
             // The scroll is the one that the first case reports; on a layer that is switched off
             // it must not count.
             layer.enabled = false;
             AddEffect<ScrollAnimation>(layer, 0, -1);
         },
         {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        ChannelAnimation animation(testCase.type);
        animation.SetupBackground();
        // Has to come before the document is serialized below, or the case's changes would not
        // reach the package.
        testCase.build(AddMediaLayer(animation, "logo.png"));
        const auto package = dir_ / "timing.zip";
        testsupport::ZipFiles::Write(
            package,
            {{"animation.json", SerializeChannelAnimation(animation).value()}, {"logo.png", SmallPng()}});
        std::ostringstream out;
        std::ostringstream err;

        const int exitCode = PackageTools::Inspect(package, out, err);
        const std::string text = out.str();
        if (testCase.expected.empty()) {
            EXPECT_EQ(exitCode, 0) << text;
            EXPECT_NE(text.find("Problems: none"), std::string::npos) << text;
        } else {
            EXPECT_EQ(exitCode, 2) << text;
            // The line break keeps "Problems: 1" from matching 10 or more.
            EXPECT_NE(text.find("Problems: 1\n"), std::string::npos) << "one problem per case\n" << text;
        }
        for (const char* expected : testCase.expected)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
}

// The package can be read and does hold a document, only in a sub-folder, so this is a problem in
// the report with exit code 2. A zip with no animation.json at all gives 1, as the next test
// shows.
TEST_F(PackCommandTest, InspectFindsADocumentTheLauncherWouldNotUnpack) {
    const auto package = dir_ / "nested.zip";
    testsupport::ZipFiles::Write(package, {{"drafts/animation.json", BannerDocument({})}});
    std::ostringstream out;
    std::ostringstream err;

    ASSERT_EQ(PackageTools::Inspect(package, out, err), 2) << err.str();
    EXPECT_NE(out.str().find("animation.json is not at the top of the package"), std::string::npos)
        << out.str();
}

// Uses the executable so that the reasons are found on whichever output stream they appear. All
// the texts of a case have to be there, along with exit code 1.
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
             // The text breaks off after the key, so it is not valid JSON.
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

// Inspect keeps 2 for a package with problems: called wrongly, it names nothing that can be read.
TEST_F(PackCommandTest, ACommandWithTheWrongOperandsShowsItsUsage) {
    // Here pack gets one operand of its two, and inspect below gets two in place of one.
    const auto pack = RunQuilby("pack only-a-folder");
    EXPECT_EQ(pack.exitCode, 2);
    EXPECT_NE(pack.output.find("quilby pack FOLDER OUT.zip"), std::string::npos) << pack.output;
    const auto inspect = RunQuilby("inspect one.zip two.zip");
    EXPECT_EQ(inspect.exitCode, 1);
    EXPECT_NE(inspect.output.find("quilby inspect PACKAGE.zip"), std::string::npos) << inspect.output;
}

}  // namespace
