/*
 * Checks how the editor takes a picked picture, video or sound into a channel document. The tests
 * queue an answer for the file picker, drive the editor screen by taps and holds, let time pass,
 * then look at the layer or sound, the row's text, the log and often the saved package. The answer
 * has to be queued before the tap that opens the picker, because the picker takes it from there.
 * The sound tests also call the editor's media object directly, to cover a cancelled pick and a
 * clip that arrives late.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "channels/SaveManager.h"
#include "channels/ZipLimits.h"
#include "channels/ZipReader.h"
#include "editor/EditorController.h"
#include "editor/PickedMedia.h"
#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/platform/PickAnswers.h"
#include "engine/platform/SimulatedPhone.h"
#include "engine/ui/FileDialogs.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "support/EditorScreen.h"
#include "support/MediaGifWriter.h"
#include "support/MediaPictureWriter.h"
#include "support/MediaWav.h"
#include "support/SimulatedPhoneScope.h"

namespace {

namespace fs = std::filesystem;
using quilby::AnimatedImage;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;
using quilby::EditorController;
using quilby::PickedMedia;
using quilby::PopupController;
using Menu = EditorController::MENU;

// Binary mode keeps the bytes exactly as given, which picture and sound data need. The temporary
// stream closes at the end of the statement, so the file is complete before a test picks it.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Two full frames of 4x2, one in each colour of the palette (0 is red, 1 is green), so the result
// is a real animation and not a single still frame.
std::string GifBytes() {
    testsupport::MediaGifWriter gif(4, 2, {{255, 0, 0}, {0, 255, 0}});
    gif.Add(testsupport::MediaGifWriter::Filled(0, 0, 4, 2, 0));
    gif.Add(testsupport::MediaGifWriter::Filled(0, 0, 4, 2, 1));
    return gif.Bytes();
}

// A still picture of 3x2 in one opaque colour. The tests compare names and kinds, so its content
// only has to decode.
std::string PngBytes() {
    testsupport::MediaPictureWriter::Png png;
    png.width = 3;
    png.height = 2;
    png.pixel = [](int, int) { return testsupport::MediaPictureWriter::Samples{10, 200, 30, 255}; };
    return testsupport::MediaPictureWriter::PngBytes(png);
}

// Lists the entry names in the order the package stores them. A package that cannot be opened
// gives an empty list, so a test looking for a name fails in its own expectation.
std::vector<std::string> EntriesOf(const fs::path& package) {
    std::vector<std::string> names;
    auto reader = quilby::ZipReader::Open(package, quilby::ZipLimits{});
    if (!reader) return names;
    for (std::uint64_t i = 0; i < reader->EntryCount(); ++i) names.push_back(reader->EntryName(i));
    return names;
}

class EditorMediaTest : public testsupport::EditorScreen {
protected:
    // Puts the file in a folder of its own below the test's data folder and returns the full path,
    // as a picker would answer. The name reaches the disk unchanged, so it must be one the file
    // system allows.
    fs::path Picked(const std::string& name, const std::string& bytes) {
        const fs::path folder = dataDir / "picked";
        fs::create_directories(folder);
        WriteFile(folder / name, bytes);
        return folder / name;
    }
    // A new image layer, whose picker opens by itself and takes the answer given.
    AnimatedImage& AddImageLayerPicking(ChannelAnimation& document, std::optional<fs::path> answer) {
        // Queued first, since the tap below opens the picker. An empty optional stands for a user
        // who cancels. The 0.3 seconds give the answer time to reach the layer, and the layer just
        // added is the last one in the document.
        engine::PickAnswers::Queue(std::move(answer));
        EditorController::SetNewMenu(Menu::IMAGE_LIST);
        TapRowButton("AddImageRow");
        StepSeconds(0.3);
        return *document.images.back();
    }
    // A missing row or one without text gives an empty string, so the caller's comparison fails
    // instead of following a null pointer.
    std::string RowText(const std::string& path) {
        auto* text = Row(path) ? Row(path)->GetComponent<engine::Text>() : nullptr;
        return text ? text->GetText() : "";
    }
};

// Picked names become names a package accepts, whatever the picker gave.
TEST(PickedMediaTest, PickedNamesAreReducedToNamesAPackageAccepts) {
    // Each character a package refuses becomes one "z" and the length stays: in "a/b:c?.png" the
    // three marks turn into "azbzcz.png". Dots inside a name are kept, but an empty name or one
    // made of dots alone has nothing usable left and becomes "media".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a/b:c?.png", "azbzcz.png"},  // a phone's display name may hold "/"
        {"a\\b.png", "azb.png"},
        {"my..pic.png", "my..pic.png"},
        {"tab\there*.gif", "tabzherez.gif"},
        {"..", "media"},
        {"", "media"},
        {"...", "media"},
        {"sun.png", "sun.png"},
    };
    for (const auto& [picked, stored] : cases) EXPECT_EQ(PickedMedia::PackageName(picked), stored) << picked;
    // For a path only the last part counts. PackageName alone would have turned the slashes into
    // "z", as in the first case above.
    EXPECT_EQ(PickedMedia::PackageNameOfPath("/home/me/pictures/sun.png"), "sun.png");
}

// The picture decides GIF or still; the name only when the content says neither.
TEST_F(EditorMediaTest, APickedPictureBecomesAGifOrAStillByItsContent) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    struct Case {
        const char* name;
        std::string bytes;
        bool gif;
    };
    // The second and third cases carry an extension that contradicts their bytes, so going by the
    // name would get both wrong. The first has its extension in capitals.
    const std::vector<Case> cases = {
        {"anim.GIF", GifBytes(), true},
        {"photo.gif", PngBytes(), false},
        {"plain.png", GifBytes(), true},
    };
    // The layers pile up in one document. Their names differ from each other and from the first
    // layer's "sun.png", so they are stored without an added number.
    for (const Case& c : cases) {
        AnimatedImage& layer = AddImageLayerPicking(document, Picked(c.name, c.bytes));
        EXPECT_EQ(layer.isGif, c.gif) << c.name;
        EXPECT_EQ(layer.HasGifFrames(), c.gif) << c.name;
        // A layer holds either GIF frames or a still picture, so exactly one of this check and the
        // one above sees media.
        EXPECT_EQ(static_cast<bool>(layer.image), !c.gif) << c.name;
        EXPECT_NE(layer.GetThumbnail(), quilby::AnimationController::MissingDefaultTexture()) << c.name;
        EXPECT_EQ(layer.imageName, c.name);
        EXPECT_EQ(Editor().CurrentMenu(), Menu::IMAGE_EDIT) << "rebuilt for the new media";
        EXPECT_EQ(RowText("ImageSelector/NameAndChange/Name"), c.name);
    }
    EXPECT_FALSE(PopupController::IsPopupOpen());
    // Saving writes the package that is then read back. Stopping here on failure avoids judging
    // entries of an older package.
    ASSERT_TRUE(document.Save(false));
    const auto entries = EntriesOf(quilby::SaveManager::GetZipPath(document));
    for (const Case& c : cases)
        EXPECT_NE(std::find(entries.begin(), entries.end(), c.name), entries.end()) << c.name;
}

// A file that is no picture shows the failure picture, tells the user, and still saves as it was picked;
// one that cannot be read changes nothing.
TEST_F(EditorMediaTest, AnUndecodablePictureIsReportedAndTheLayerStaysSavable) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    engine::LogCapture log;
    AnimatedImage& broken = AddImageLayerPicking(document, Picked("notes.png", "just some text"));
    EXPECT_EQ(broken.image, quilby::AnimationController::MissingDefaultTexture());
    EXPECT_EQ(broken.imageName, "notes.png");
    EXPECT_TRUE(log.Contains("Showing popup! popup.mediafailed"));
    // The popup is closed and given half a second to go, so that it does not stand over the rows
    // the next pick has to tap.
    PopupController::ClosePopup();
    StepSeconds(0.5);

    // A fresh capture is needed because the first one already holds the same popup line and would
    // satisfy the check below without a second popup.
    engine::LogCapture missing;
    // The folder exists from the pick above, but this file was not written, so reading fails
    // before any decoding. The layer therefore keeps neither name nor picture.
    AnimatedImage& untouched = AddImageLayerPicking(document, dataDir / "picked" / "gone.png");
    EXPECT_TRUE(missing.Contains("Showing popup! popup.mediafailed"));
    EXPECT_FALSE(untouched.imageName.has_value());
    EXPECT_FALSE(untouched.image);
    PopupController::ClosePopup();
    StepSeconds(0.5);

    ASSERT_TRUE(document.Save(false));
    const auto entries = EntriesOf(quilby::SaveManager::GetZipPath(document));
    EXPECT_NE(std::find(entries.begin(), entries.end(), "notes.png"), entries.end());
}

// The layer itself stays in the document after a cancel. Without an image name it has nothing to
// store, so saving still succeeds and adds no entry for it.
TEST_F(EditorMediaTest, CancellingThePickerOfANewImageLayerLeavesALayerThatWritesNothing) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::ICON, "Tile");
    Open(document);
    AnimatedImage& layer = AddImageLayerPicking(document, std::nullopt);
    EXPECT_FALSE(layer.imageName.has_value());
    EXPECT_FALSE(layer.image);
    EXPECT_EQ(RowText("ImageSelector/NameAndChange/Name"), "None");
    ASSERT_TRUE(document.Save(false));
    const auto entries = EntriesOf(quilby::SaveManager::GetZipPath(document));
    // Compares the whole list, order included, so an extra entry for the empty layer would be
    // noticed.
    EXPECT_EQ(entries, (std::vector<std::string>{"animation.json", "sun.png"})) << "the first layer's only";
}

// Two picked files of one name would overwrite each other in the package.
TEST_F(EditorMediaTest, APickedNameAnotherLayerUsesForOtherMediaGetsANumber) {
    // The document's first layer already uses "sun.png". The new file has the same name in another
    // folder and other content, so it is stored as "sun_2.png".
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    fs::create_directories(dataDir / "other");
    WriteFile(dataDir / "other" / "sun.png", PngBytes());
    AnimatedImage& layer = AddImageLayerPicking(document, dataDir / "other" / "sun.png");
    EXPECT_EQ(layer.imageName, "sun_2.png");
}

TEST_F(EditorMediaTest, APickedVideoIsNamedAndCheckedWithoutRebuildingTheMenu) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    // The colon shows the renaming on a video ("clip:1.mp4" becomes "clipz1.mp4"), and the text
    // content makes the check of the video fail. That failure is reported, but the layer keeps its
    // name and the document can be saved.
    engine::PickAnswers::Queue(Picked("clip:1.mp4", "not a video"));
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    engine::LogCapture log;
    TapRowButton("AddVideoRow");
    StepSeconds(0.3);
    AnimatedImage& layer = *document.images.back();
    EXPECT_TRUE(layer.isVideo);
    EXPECT_EQ(layer.imageName, "clipz1.mp4");
    EXPECT_EQ(RowText("VideoSelector/NameAndChange/Name"), "clipz1.mp4");
    EXPECT_TRUE(log.Contains("popup.mediafailed")) << "FFmpeg refuses it";
    EXPECT_TRUE(document.Save(false)) << "kept as picked";
}

TEST_F(EditorMediaTest, HoldingTheSoundRowThenYesRemovesTheSoundAndATapPicksOne) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    // 2205 frames at 22050 per second in one channel make a sound of a tenth of a second.
    const fs::path wav = Picked("chime.wav", testsupport::MediaWav::Tone(22050, 1, 2205));
    Open(document);
    const std::string button = std::string(testsupport::kHolder) + "/AudioSelector/NameAndChange/Button";
    engine::PickAnswers::Queue(wav);
    TapNode(button);
    StepSeconds(0.5);
    ASSERT_TRUE(document.audioClip) << "a tap opens the picker, whose answer is decoded";
    // The document keeps the full path of the picked file, while the row shows only the file name.
    EXPECT_EQ(document.audioPath, wav.string());
    EXPECT_EQ(RowText("AudioSelector/NameAndChange/Name"), "chime.wav");

    // The same button is held for a second where it was tapped before, so only the length of the
    // press tells removing from picking.
    HoldNode(button, 1.0);
    EXPECT_FALSE(engine::FileDialogs::IsShowing()) << "a hold does not pick";
    EXPECT_EQ(PopupText(), "Remove the sound from this banner?");
    // Yes has to clear both the clip and its path, and the row goes back to "None".
    Answer("Button_Yes");
    EXPECT_FALSE(document.audioClip);
    EXPECT_TRUE(document.audioPath.empty());
    EXPECT_EQ(RowText("AudioSelector/NameAndChange/Name"), "None");
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

TEST_F(EditorMediaTest, ASoundThatArrivesAfterItsRowIsGoneIsIgnoredAndACancelIsLogged) {
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    engine::LogCapture log;
    // The request is made directly, with no tap, and the empty answer ends it as a cancel.
    engine::PickAnswers::Queue(std::nullopt);
    Editor().Media().RequestNewAudio();
    StepSeconds(0.3);
    EXPECT_TRUE(log.Contains("Operation cancelled"));

    // Changing the menu takes the sound row away, and the step lets that happen before the clip is
    // delivered by hand below.
    EditorController::SetNewMenu(Menu::IMAGE_LIST);
    Step();
    Editor().Media().OnAudioLoaded(engine::AudioClip::Decode(testsupport::MediaWav::Tone(22050, 1, 100)),
                                   "x.wav");
    // The clip did arrive, as the log shows, so the empty document below means it was dropped and
    // not that decoding failed.
    EXPECT_TRUE(log.Contains("Loaded audio"));
    EXPECT_FALSE(document.audioClip);
    EXPECT_TRUE(document.audioPath.empty());
}

TEST_F(EditorMediaTest, OnAPhoneThePickerOfImagesIsAskedForImages_SimulatedPhone) {
    // Declared first so that the simulated phone is in place when the editor opens and picks. It
    // stays until the end of the test.
    testsupport::SimulatedPhoneScope phone;
    ChannelAnimation& document = SavedDocument(CHANNELTYPE::BANNER, "Dawn");
    Open(document);
    AnimatedImage& layer = AddImageLayerPicking(document, Picked("beach.png", PngBytes()));
    StepSeconds(0.2);
    EXPECT_TRUE(layer.image);
    EXPECT_EQ(layer.imageName, "beach.png");
    bool asked = false;
    for (const auto& call : phone->Calls())
        asked = asked || (call.call == engine::SimulatedPhone::Call::PickFile &&
                          call.argument.find("image/*") != std::string::npos);
    EXPECT_TRUE(asked);
}

}  // namespace
