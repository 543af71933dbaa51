/*
 * Runs the storage start-up and the package save, load, import and delete calls against real
 * files, then compares what is left on disk with exact sets of names and contents. The base
 * fixture writes its own default files and can start the manager repeatedly over one data folder,
 * which is how first runs, updates and lost preferences are played out. A derived fixture switches
 * the default copying off and starts once, so its tests begin with prepared folders and no
 * packages. Control passes between starts through the preferences and the files themselves, so the
 * order of writes before each start matters.
 */
#include "channels/SaveManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ZipPackage.h"
#include "engine/assets/Assets.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "launcher/AppController.h"
#include "support/EngineFixture.h"
#include "support/MediaPictureWriter.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;
using quilby::SaveManager;

// Creates the parent folders first, because an output stream does not make them. Binary mode keeps
// the bytes as given, which the archive tests need, and the temporary stream closes at the end of
// its statement, so the file is complete on return. A file already there is replaced.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be read comes back as an empty string, so a comparison with expected text
// fails in the normal way instead of stopping the test.
std::string ReadText(const fs::path& path) {
    return engine::ReadWholeFile(path).value_or("");
}

// Looks one level deep and counts folders as well as files. The sorted set makes comparisons
// independent of directory order, and comparing whole sets also catches leftovers. A folder that
// does not exist throws, which fails the test.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.insert(item.path().filename().string());
    return names;
}

// Each comparison adds 0 or 1, so warnings and other levels do not count.
int ErrorCount(const engine::LogCapture& log) {
    int count = 0;
    for (const auto& line : log.Lines()) count += line.level == engine::LogLevel::Error;
    return count;
}

// The fixture is asked for assets of its own because these tests write, change and remove default
// files there.
class SaveManagerTest : public testsupport::EngineFixture {
protected:
    SaveManagerTest() : EngineFixture(1080, 1920, testsupport::OwnAssets{}) {}

    // A start of the launcher: the object wakes with the default records already set.
    SaveManager* Start(bool simulateFirstLoad = false) {
        // A second call stands for a restart: the old node is destroyed and a frame is stepped
        // before the new one is made, while the files and preferences stay as the previous start
        // left them.
        if (node_) {
            engine::Destroy(node_);
            Step();
        }
        node_ = engine::Node::Create("Storage", Scene().Root());
        // The node must be inactive before the component is added. On an active node the manager
        // would do its start-up work inside AddComponent, before the flag and the list below are
        // set.
        node_->SetActive(false);
        auto* manager = node_->AddComponent<SaveManager>();
        manager->simulateFirstLoad = simulateFirstLoad;
        // The gallery record has no icon or banner name, so a full first run gives three channel
        // files but two icons and two banners, the same seven files that WriteDefaults makes.
        manager->defaultChannels = {{"channel_contacts_1", "icon_contacts", "banner_contacts"},
                                    {"channel_quilby.market_2", "icon_shop", "banner_shop"},
                                    {"channel_gallery_3", "", ""}};
        node_->SetActive(true);
        return manager;
    }

    // The shipped files, each holding its own name as a version mark.
    void WriteDefaults(const std::string& version) {
        // The content is the version followed by the relative name, for example
        // "v1:Channels/channel_gallery_3.json". One read therefore shows both which default was
        // copied and from which version. Calling this again overwrites the assets, which plays the
        // part of an update.
        for (const auto* name : {"Channels/channel_contacts_1.json", "Channels/channel_quilby.market_2.json",
                                 "Channels/channel_gallery_3.json", "Animations/Icons/icon_contacts.zip",
                                 "Animations/Icons/icon_shop.zip", "Animations/Banners/banner_contacts.zip",
                                 "Animations/Banners/banner_shop.zip"}) {
            WriteText(*assets / (std::string("defaults/") + name), version + name);
        }
    }

    fs::path Data(const std::string& relative) const { return dataDir / relative; }

private:
    // Null until the first Start. The node hangs under the scene root, and this pointer is kept so
    // that the next Start can destroy it.
    engine::Node* node_ = nullptr;
};

// Three starts over one data folder with defaults v1, v2 and v3. The version mark left in each
// file tells which start wrote it last.
TEST_F(SaveManagerTest, FirstRunCopiesDefaultsThenShopIsFixedOnceThenNothing) {
    WriteDefaults("v1:");
    Start();
    EXPECT_EQ(FileNames(Data("Channels")),
              (std::set<std::string>{"channel_contacts_1.json", "channel_quilby.market_2.json",
                                     "channel_gallery_3.json"}));
    EXPECT_EQ(FileNames(Data("Animations/Icons")),
              (std::set<std::string>{"icon_contacts.zip", "icon_shop.zip"}));
    EXPECT_EQ(ReadText(Data("Animations/Banners/banner_shop.zip")), "v1:Animations/Banners/banner_shop.zip");
    // The first run leaves the shop refresh unmarked, so it is the next start that performs it.
    EXPECT_EQ(engine::Prefs::GetInt("FixedQuilbyShop"), 0);

    // The home screen has started once; the shipped files change with an update.
    engine::Prefs::SetInt("FirstTimeOpening", 0);
    WriteDefaults("v2:");
    // Stands for a user's change to a channel that is not the shop. It must outlive the second
    // start, although that start does replace the shop's files.
    WriteText(Data("Channels/channel_contacts_1.json"), "moved by the user");
    Start();
    EXPECT_EQ(engine::Prefs::GetInt("FixedQuilbyShop"), 1);
    // The shop's channel, icon and banner all existed as v1, so reading v2 shows that this step
    // replaces files, unlike the first-run copy.
    EXPECT_EQ(ReadText(Data("Channels/channel_quilby.market_2.json")),
              "v2:Channels/channel_quilby.market_2.json");
    EXPECT_EQ(ReadText(Data("Animations/Icons/icon_shop.zip")), "v2:Animations/Icons/icon_shop.zip");
    EXPECT_EQ(ReadText(Data("Animations/Banners/banner_shop.zip")), "v2:Animations/Banners/banner_shop.zip");
    EXPECT_EQ(ReadText(Data("Channels/channel_contacts_1.json")), "moved by the user");

    // With the flag now 1, the shop files must stay at v2. The contacts icon still reads v1, since
    // neither later start had a reason to touch it.
    WriteDefaults("v3:");
    Start();
    EXPECT_EQ(ReadText(Data("Channels/channel_quilby.market_2.json")),
              "v2:Channels/channel_quilby.market_2.json");
    EXPECT_EQ(ReadText(Data("Animations/Icons/icon_contacts.zip")), "v1:Animations/Icons/icon_contacts.zip");
}

// Preferences lost to a damaged or removed file leave the user's channels and packages alone: the start
// is not a first run, and the shop fix-up counts as done.
TEST_F(SaveManagerTest, LostPreferencesDoNotMakeAFirstRunOverTheUsersFiles) {
    const fs::path prefs = dataDir / "prefs.json";
    struct Case {
        const char* what;
        const char* prefsText;
        const char* userFile;
    };
    // A null text means no preferences file at all. The last case has a package but no channel
    // file, so one banner on its own must be enough to show that the launcher was used before.
    const Case cases[] = {
        {"missing, channel files", nullptr, "Channels/channel_quilby.market_2.json"},
        {"corrupt, channel files", "{\"FirstTimeOpening\": {\"int\"",
         "Channels/channel_quilby.market_2.json"},
        {"missing, packages only", nullptr, "Animations/Banners/banner_shop.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one data folder, so what the previous case left must go first, or it
        // would count as the user's files in this one.
        for (const char* folder : {"Channels", "Animations/Icons", "Animations/Banners"})
            fs::remove_all(Data(folder));
        fs::remove(prefs);
        if (c.prefsText) WriteText(prefs, c.prefsText);
        // Opened again after the file is removed or damaged, so that Start works from this case's
        // preferences and not from values set by the case before.
        engine::Prefs::Open(prefs);
        WriteDefaults("v1:");
        WriteText(Data(c.userFile), "the user's own");

        Start();

        EXPECT_EQ(ReadText(Data(c.userFile)), "the user's own");
        EXPECT_FALSE(fs::exists(Data("Channels/channel_contacts_1.json"))) << "no first-run copy";
        // The fallback passed here is the opposite of the expected value, as on the next line. An
        // unset preference would return 1 and fail, so a pass proves that the start stored 0.
        EXPECT_EQ(engine::Prefs::GetInt("FirstTimeOpening", 1), 0);
        EXPECT_EQ(engine::Prefs::GetInt("FixedQuilbyShop", 0), 1);
    }
}

// A first run copies what is missing and leaves every file that is there.
TEST_F(SaveManagerTest, TheFirstRunCopyNeverReplacesAFile) {
    // Set explicitly because user files are present below. With the preference absent, the start
    // would take them as a sign of lost preferences and copy nothing.
    engine::Prefs::SetInt("FirstTimeOpening", 1);
    WriteDefaults("v1:");
    WriteText(Data("Channels/channel_contacts_1.json"), "the user's own");
    WriteText(Data("Animations/Icons/icon_shop.zip"), "the user's own");
    Start();
    EXPECT_EQ(ReadText(Data("Channels/channel_contacts_1.json")), "the user's own");
    EXPECT_EQ(ReadText(Data("Animations/Icons/icon_shop.zip")), "the user's own");
    EXPECT_EQ(ReadText(Data("Channels/channel_gallery_3.json")), "v1:Channels/channel_gallery_3.json");
    EXPECT_EQ(ReadText(Data("Animations/Banners/banner_shop.zip")), "v1:Animations/Banners/banner_shop.zip");
}

// A default that could not be copied keeps the launcher on its first run until a start copies it.
TEST_F(SaveManagerTest, AFirstRunEndsOnlyOnceEveryDefaultIsCopied) {
    WriteDefaults("v1:");
    // One default is taken away after all were written, so the copy succeeds for the others and
    // fails for this banner alone.
    fs::remove(*assets / "defaults/Animations/Banners/banner_shop.zip");
    SaveManager* manager = Start();
    EXPECT_TRUE(manager->defaultsMissing);
    // Opening the main menu is what normally ends the first run. Here it must hold back, and the
    // fallback of 0 shows that the 1 read below is really stored.
    quilby::AppController::StartMainMenu();
    EXPECT_EQ(engine::Prefs::GetInt("FirstTimeOpening", 0), 1);

    // The missing banner is back, now as v2, along with newer versions of the others. The next
    // start must take only the banner: the shop icon already copied stays v1, which also shows
    // that the shop refresh did not run during this repeated first run.
    WriteDefaults("v2:");
    WriteText(Data("Channels/channel_contacts_1.json"), "moved by the user");
    manager = Start();
    EXPECT_FALSE(manager->defaultsMissing);
    EXPECT_EQ(ReadText(Data("Animations/Banners/banner_shop.zip")), "v2:Animations/Banners/banner_shop.zip");
    EXPECT_EQ(ReadText(Data("Channels/channel_contacts_1.json")), "moved by the user");
    EXPECT_EQ(ReadText(Data("Animations/Icons/icon_shop.zip")), "v1:Animations/Icons/icon_shop.zip");
    quilby::AppController::StartMainMenu();
    EXPECT_EQ(engine::Prefs::GetInt("FirstTimeOpening", 1), 0);
}

// The real app: no list is given, so the shipped list in the assets decides.
class ShippedDefaultsTest : public testsupport::EngineFixture {};

TEST_F(ShippedDefaultsTest, AFirstRunCopiesEveryShippedChannelAndPackage) {
    engine::LogCapture log;
    // The node is active here, so the manager runs its start-up as soon as it is added, with its
    // default list untouched.
    engine::Node::Create("Storage", Scene().Root())->AddComponent<SaveManager>();
    EXPECT_EQ(FileNames(dataDir / "Channels").size(), 7u);
    EXPECT_EQ(FileNames(dataDir / "Animations/Icons").size(), 7u);
    EXPECT_EQ(FileNames(dataDir / "Animations/Banners").size(), 7u);
    EXPECT_TRUE(FileNames(dataDir / "Channels").count("channel_quilby.market_1704103200000.json"));
    // The line's text is printed on failure, which names the shipped file that could not be
    // copied.
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

// The stored preferences say that the first run is over and the shop is done, so the copying seen
// here comes from the simulate flag alone. Only the gallery default exists in the assets; the rest
// must be logged without stopping the copy of the one that is there.
TEST_F(SaveManagerTest, SimulatedFirstLoadCopiesAgainAndMissingDefaultsAreLogged) {
    engine::Prefs::SetInt("FirstTimeOpening", 0);
    engine::Prefs::SetInt("FixedQuilbyShop", 1);
    WriteText(*assets / "defaults/Channels/channel_gallery_3.json", "gallery");
    // The capture has to exist before Start, since the errors are logged while the manager wakes.
    engine::LogCapture log;
    Start(true);
    EXPECT_EQ(FileNames(Data("Channels")), (std::set<std::string>{"channel_gallery_3.json"}));
    EXPECT_TRUE(log.Contains("Could not read the default file defaults/Animations/Icons/icon_shop.zip"));
}

TEST_F(SaveManagerTest, StartEmptiesTempMakesItsFoldersAndMarksNoMedia) {
    WriteText(Data("Temp/Review/left.png"), "old");
    WriteText(Data("Temp/Deserialize/banner_x_1/animation.json"), "old");
    Start();
    // The exact set shows that the unknown Review folder was removed, not just emptied.
    // Deserialize is expected again because the start makes it anew, and the next check shows that
    // its old content is gone.
    EXPECT_EQ(FileNames(Data("Temp")), (std::set<std::string>{"OnlineInfo", "AnimationInfo", "Serialize",
                                                              "Deserialize", "Thumbnail", "Animations"}));
    EXPECT_TRUE(fs::is_empty(Data("Temp/Deserialize")));
    EXPECT_TRUE(fs::is_regular_file(Data(".nomedia")));
    // Path comparison goes by elements, so the trailing slash is part of the expected value: the
    // same path without it would not be equal.
    EXPECT_EQ(SaveManager::TEMP_ANIMATIONS, Data("Temp/Animations/"));
}

// Both preferences are set before Start so that neither the first-run copy nor the shop refresh
// puts files in the folders. Tests can then compare the whole banner folder with just the packages
// they made.
class SaveAnimationTest : public SaveManagerTest {
protected:
    SaveAnimationTest() {
        engine::Prefs::SetInt("FirstTimeOpening", 0);
        engine::Prefs::SetInt("FixedQuilbyShop", 1);
        Start();
    }

    // The fixed id makes file names predictable: type, then the name in lower case without spaces,
    // then the id, so "Sunrise" is stored as banner_sunrise_42.zip. No imported file name is set,
    // so a first rename has no earlier package to remove unless the document was saved before.
    static std::unique_ptr<ChannelAnimation> MakeBanner(const std::string& name) {
        auto animation = std::make_unique<ChannelAnimation>(CHANNELTYPE::BANNER);
        animation->name = name;
        animation->id = 42;
        auto layer = std::make_unique<quilby::AnimatedImage>();
        // Written by someone else's phone: only the plain file name may be used.
        layer->imageName = "../../elsewhere/layer.png";
        layer->image = engine::Texture::Solid(4, 4, {1, 0.5f, 0, 1});
        animation->AddImage(std::move(layer));
        return animation;
    }

    static fs::path Banners() { return SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS; }
};

TEST_F(SaveAnimationTest, SavedPackageLoadsBackWithPlainMediaNames) {
    auto animation = MakeBanner("Sunrise");
    animation->duration = 7;
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{"banner_sunrise_42.zip"}));
    EXPECT_TRUE(quilby::ZipPackage::ReadEntry(Banners() / "banner_sunrise_42.zip", "layer.png"));
    // The working files of a save are gone once the archive is written, while the folder itself
    // stays for the next save.
    EXPECT_TRUE(fs::is_empty(SaveManager::TEMP_SERIALIZE));

    auto loaded = SaveManager::LoadChannelAnimation("banner_sunrise_42.zip", false);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->duration, 7);
    EXPECT_EQ(loaded->importedFileName, "banner_sunrise_42.zip");
    EXPECT_FALSE(loaded->isTemp);
    ASSERT_EQ(loaded->images.size(), 1u);
    EXPECT_EQ(loaded->images[0]->imageName, "layer.png");
    // Loading unpacks the archive into a folder named after the package without its extension, and
    // each layer keeps that folder as the place to find its media.
    const fs::path folder = SaveManager::TEMP_DESERIALIZE / "banner_sunrise_42";
    EXPECT_EQ(loaded->images[0]->decompPath, folder.string());
    EXPECT_TRUE(fs::is_regular_file(folder / "layer.png"));
}

// Dots inside a media name climb nowhere: the layer keeps its picture through a load and the next save.
TEST_F(SaveAnimationTest, AMediaNameWithDotsInsideSurvivesLoadAndSave) {
    auto animation = MakeBanner("Intro");
    animation->images[0]->imageName = "intro..final.png";
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));

    auto loaded = SaveManager::LoadChannelAnimation("banner_intro_42.zip", false);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->images.size(), 1u);
    EXPECT_EQ(loaded->images[0]->imageName, "intro..final.png");
    // Loading leaves the picture to decode when the document is needed.
    EXPECT_FALSE(loaded->images[0]->image);
    loaded->DecodeMediaNow();
    ASSERT_TRUE(loaded->images[0]->image);
    EXPECT_EQ(loaded->images[0]->image->Width(), 4);
    // The name and id are unchanged, so this overwrites the package that was just loaded. The
    // layer's picture has to be carried over from the unpacked media for the entry to be found
    // below.
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*loaded));
    EXPECT_TRUE(quilby::ZipPackage::ReadEntry(Banners() / "banner_intro_42.zip", "intro..final.png"));
}

// The user's files survive every save and rename: a photo stays a JPEG, a picture shown scaled down keeps
// its full size, one that cannot be decoded stays what it was, and only a changed picture is encoded anew.
TEST_F(SaveAnimationTest, UnchangedPicturesAreSavedAsTheBytesTheyWereReadFrom) {
    using testsupport::MediaPictureWriter;
    // Far wider than the size it is shown at, to force scaling on load. A third of 8200 is 2733.3,
    // and the 2734 expected below is that rounded up, while the declared width stays 8200.
    MediaPictureWriter::Png wide;
    wide.width = 8200;
    wide.height = 2;
    wide.pixel = [](int x, int) {
        return MediaPictureWriter::Samples{static_cast<std::uint8_t>(x), 9, 9, 255};
    };
    // Each entry is a different way to lose data on saving: a JPEG encoded anew, a picture stored
    // at its reduced size, bytes that do not decode, and one picture that really changes. These
    // exact bytes are the reference for the comparison at the end.
    const std::map<std::string, std::string> originals = {
        {"photo.jpg", MediaPictureWriter::Jpeg(8, 8,
                                               [](int, int) {
                                                   return std::array<std::uint8_t, 3>{9, 99, 199};
                                               })},
        {"wide.png", MediaPictureWriter::PngBytes(wide)},
        {"broken.png", "not a picture at all"},
        {"edited.png", engine::Texture::Solid(2, 2, {1, 1, 1, 1})->EncodePng()}};
    ChannelAnimation document(CHANNELTYPE::BANNER);
    document.name = "Photos";
    document.id = 5;
    std::vector<testsupport::ZipFiles::Entry> entries;
    for (const auto& [name, bytes] : originals) {
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = name;
        document.AddImage(std::move(layer));
        entries.push_back({name, bytes});
    }
    // The document is serialized only after all layers are added, so that it names each of them.
    // The archive is written directly and not through a save, which puts the original bytes in it
    // untouched.
    entries.insert(entries.begin(), {"animation.json", *quilby::SerializeChannelAnimation(document)});
    testsupport::ZipFiles::Write(Banners() / "banner_photos_5.zip", entries);

    auto loaded = SaveManager::LoadChannelAnimation("banner_photos_5.zip", false);
    ASSERT_TRUE(loaded);
    // As the editor has them: decoded, one of them edited.
    loaded->DecodeMediaNow();
    for (const auto& layer : loaded->images) {
        if (*layer->imageName == "wide.png") {
            EXPECT_EQ(layer->image->Width(), 2734);
            EXPECT_EQ(layer->image->DeclaredWidth(), 8200);
        }
        if (*layer->imageName == "edited.png") {
            // Two by two pixels of four bytes make 16, all zero, so the white picture turns fully
            // transparent black.
            ASSERT_TRUE(layer->image->SetPixels(std::vector<std::uint8_t>(16, 0)));
        }
    }
    // Two renames in a row, because the second save starts after the first has removed the package
    // the pictures were loaded from. The original bytes must still be at hand then.
    for (const char* name : {"Photos again", "Photos at last"}) {
        loaded->requestedNewName = name;
        ASSERT_TRUE(loaded->Save(false)) << name;
    }
    const fs::path saved = Banners() / "banner_photosatlast_5.zip";
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{saved.filename().string()}));
    for (const auto& [name, bytes] : originals) {
        const auto entry = quilby::ZipPackage::ReadEntry(saved, name);
        ASSERT_TRUE(entry) << name;
        // The bytes must be equal for each name but edited.png, and for that one they must differ,
        // so a change that was silently dropped fails here too.
        EXPECT_EQ(*entry == bytes, name != "edited.png") << name;
    }
    const auto edited = engine::Texture::Decode(*quilby::ZipPackage::ReadEntry(saved, "edited.png"));
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->Pixel(1, 1), glm::u8vec4(0, 0, 0, 0));
}

TEST_F(SaveAnimationTest, TemporaryPackageKeepsItsPrefixAndOnlineInfo) {
    auto animation = MakeBanner("Preview");
    // Saved only to obtain a valid document to put into the temporary package. That package is
    // then written without layer.png, so loading has to succeed although the layer's picture is
    // not there.
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // A downloaded preview: the same document plus its identity on the service.
    const auto document =
        quilby::ZipPackage::ReadEntry(Banners() / "banner_preview_42.zip", "animation.json");
    ASSERT_TRUE(document);
    testsupport::ZipFiles::Write(SaveManager::TEMP_ANIMATIONS / "temp_banner_7.zip",
                                 {{"animation.json", *document}, {"onlineinfo.json", R"({"id":7})"}});
    EXPECT_TRUE(SaveManager::HasTempChannel("7", CHANNELTYPE::BANNER));
    EXPECT_FALSE(SaveManager::HasTempChannel("7", CHANNELTYPE::ICON));

    // The caller passes the plain name, and the flag makes the load look for temp_banner_7.zip
    // among the temporary packages. The same name with the flag off finds nothing, because the
    // banner folder holds only banner_preview_42.zip.
    auto loaded = SaveManager::LoadChannelAnimation("banner_7.zip", true);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->importedFileName, "temp_banner_7.zip");
    EXPECT_TRUE(loaded->isTemp);
    EXPECT_TRUE(loaded->onlineInfo.has_value());
    EXPECT_FALSE(SaveManager::LoadChannelAnimation("banner_7.zip", false));
}

TEST_F(SaveAnimationTest, RenamingLeavesOnePackageUnderTheNewName) {
    auto animation = MakeBanner("Sunrise");
    ASSERT_TRUE(animation->Save(false));
    animation->requestedNewName = "Sunset";
    ASSERT_TRUE(animation->Save(false));
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{"banner_sunset_42.zip"}));
    // The recorded file name must follow the rename, since it is what tells a later rename which
    // package to remove.
    EXPECT_EQ(animation->importedFileName, "banner_sunset_42.zip");
    EXPECT_EQ(animation->name, "Sunset");
}

// A package stored under a name of its own (a download, a default, an import) stays when the document is
// saved without a new name, and a copy never touches the package it was made from.
TEST_F(SaveAnimationTest, OnlyARenameRemovesThePackageItCameFrom) {
    auto animation = MakeBanner("Sunrise");
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // Gives the package a name that does not follow from the document, so the recorded name and
    // the name built from "Sunrise" and 42 differ. Saving then adds the second file and must not
    // treat the difference as a rename.
    fs::rename(Banners() / "banner_sunrise_42.zip", Banners() / "banner_9001.zip");
    animation->importedFileName = "banner_9001.zip";
    ASSERT_TRUE(animation->Save(false));
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{"banner_9001.zip", "banner_sunrise_42.zip"}));

    // A new name is requested here as well, yet saving as a copy must leave both earlier packages.
    // The new id keeps the copy's file apart: banner_dawn_43.zip.
    animation->requestedNewName = "Dawn";
    animation->id = 43;
    ASSERT_TRUE(animation->Save(true));
    EXPECT_EQ(FileNames(Banners()),
              (std::set<std::string>{"banner_9001.zip", "banner_sunrise_42.zip", "banner_dawn_43.zip"}));
}

// Names of nothing but dots or spaces would name the serialization folder itself or its parent.
TEST_F(SaveAnimationTest, NamesOfDotsOrSpacesDoNotReachTheOtherTemporaryFolders) {
    // A bystander in the neighbouring temporary folder. If the name ".." were used as a working
    // folder under Serialize, it would mean Temp itself, and clearing it after the save would take
    // this file along. The name ". ." becomes the same once its space is dropped, and "." would
    // mean Serialize.
    const fs::path keep = SaveManager::TEMP_DESERIALIZE / "banner_other_1" / "clip.gif";
    fs::create_directories(keep.parent_path());
    WriteText(keep, "GIF89a");
    for (const char* name : {"..", ". .", "   ", "."}) {
        SCOPED_TRACE(name);
        auto animation = MakeBanner(name);
        EXPECT_TRUE(SaveManager::SaveChannelAnimation(*animation));
        EXPECT_TRUE(fs::is_regular_file(keep));
        EXPECT_TRUE(fs::is_directory(SaveManager::TEMP_SERIALIZE));
    }
}

TEST_F(SaveAnimationTest, SavingAgainOverwritesTheSameFile) {
    auto animation = MakeBanner("Sunrise");
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // The duration is not part of the file name, so the second save hits the same package, and
    // reading 9 back proves that the content was replaced.
    animation->duration = 9;
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{"banner_sunrise_42.zip"}));
    EXPECT_EQ(SaveManager::LoadChannelAnimation("banner_sunrise_42.zip", false)->duration, 9);
}

TEST_F(SaveAnimationTest, FailedSaveLeavesThePreviousPackage) {
    auto animation = MakeBanner("Sunrise");
    animation->duration = 3;
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // The archive cannot be written beside the package: a folder holds its place.
    fs::create_directories(Banners() / "banner_sunrise_42.zip.tmp");
    animation->duration = 8;
    // Started after the first save, so the errors counted belong to the failing one.
    engine::LogCapture log;
    EXPECT_FALSE(SaveManager::SaveChannelAnimation(*animation));
    EXPECT_GT(ErrorCount(log), 0);
    fs::remove_all(Banners() / "banner_sunrise_42.zip.tmp");
    // Still 3 and not 8: the failed save must not have touched the finished package.
    EXPECT_EQ(SaveManager::LoadChannelAnimation("banner_sunrise_42.zip", false)->duration, 3);
}

TEST_F(SaveAnimationTest, FailedRenameKeepsTheOldPackage) {
    auto animation = MakeBanner("Sunrise");
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    animation->requestedNewName = "Sunset";
    fs::create_directories(Banners() / "banner_sunset_42.zip.tmp");
    EXPECT_FALSE(animation->Save(false));
    EXPECT_TRUE(fs::is_regular_file(Banners() / "banner_sunrise_42.zip"));
    // The recorded name has to stay on the old package after a failure. If it moved on, the retry
    // below would not know which file to remove, and both would remain.
    EXPECT_EQ(animation->importedFileName, "banner_sunrise_42.zip");
    EXPECT_EQ(animation->LatestName(), "Sunset") << "the rename is still asked for";

    // The retry, once the package can be written, still takes the old one away.
    fs::remove_all(Banners() / "banner_sunset_42.zip.tmp");
    ASSERT_TRUE(animation->Save(false));
    EXPECT_EQ(FileNames(Banners()), (std::set<std::string>{"banner_sunset_42.zip"}));
    EXPECT_EQ(animation->name, "Sunset");
    EXPECT_TRUE(animation->requestedNewName.empty());
}

TEST_F(SaveAnimationTest, UnreadablePackagesGiveNoAnimation) {
    auto animation = MakeBanner("Good");
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // Half of a real package keeps a valid beginning but loses the directory that a ZIP file holds
    // at its end.
    const std::string good = ReadText(Banners() / "banner_good_42.zip");
    struct Case {
        const char* fileName;
        std::vector<testsupport::ZipFiles::Entry> entries;
        std::string rawBytes;
    };
    // A case without entries is written as raw bytes, the others as proper archives. The last two
    // therefore open correctly and fail later: one has no animation.json, the other has one that
    // breaks off in the middle.
    const std::vector<Case> cases = {
        {"banner_truncated_1.zip", {}, good.substr(0, good.size() / 2)},
        {"banner_notzip_1.zip", {}, "this is not an archive"},
        {"banner_nodocument_1.zip", {{"layer.png", "png"}}, ""},
        {"banner_broken_1.zip", {{"animation.json", "{\"name\": [1, 2"}}, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.fileName);
        const fs::path path = Banners() / item.fileName;
        if (item.entries.empty()) {
            WriteText(path, item.rawBytes);
        } else {
            testsupport::ZipFiles::Write(path, item.entries);
        }
        // A new capture for each case, so an error logged for one package cannot satisfy the check
        // for the next.
        engine::LogCapture log;
        EXPECT_FALSE(SaveManager::LoadChannelAnimation(item.fileName, false));
        EXPECT_GT(ErrorCount(log), 0);
    }
}

TEST_F(SaveAnimationTest, MissingAndOldPackagesGiveNoAnimation) {
    WriteText(Banners() / "banner_old_1.json", "{}");
    engine::LogCapture log;
    EXPECT_FALSE(SaveManager::LoadChannelAnimation("banner_old_1.json", false));
    EXPECT_TRUE(log.Contains("The old animations aren't supported anymore!"));
    EXPECT_FALSE(SaveManager::LoadChannelAnimation("banner_missing_1.zip", false));

    // A channel file naming a package elsewhere: the package there is not read.
    auto animation = MakeBanner("Outside");
    ASSERT_TRUE(SaveManager::SaveChannelAnimation(*animation));
    // Puts a loadable package exactly where the name below points, two levels above the banner
    // folder. The load must therefore fail because of the name and not because nothing is there.
    fs::copy_file(Banners() / "banner_outside_42.zip", SaveManager::SAVE_FOLDER / "banner_outside_42.zip");
    EXPECT_FALSE(SaveManager::LoadChannelAnimation("../../banner_outside_42.zip", false));
    EXPECT_TRUE(log.Contains("is not a file name"));
}

TEST_F(SaveAnimationTest, ImportKeepsAnExistingPackageAndChoosesTheFolderByName) {
    testsupport::TempDir picked;
    WriteText(picked / "icon_77.zip", "new icon");
    WriteText(picked / "banner_sunrise_42.zip", "other banner");
    // Same name as the picked banner but different content, so the last read shows which of the
    // two survived the refused import.
    WriteText(Banners() / "banner_sunrise_42.zip", "mine");

    EXPECT_TRUE(SaveManager::ImportChannelAnimation(picked / "icon_77.zip"));
    EXPECT_FALSE(SaveManager::ImportChannelAnimation(picked / "banner_sunrise_42.zip"));
    EXPECT_EQ(ReadText(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_77.zip"), "new icon");
    EXPECT_EQ(ReadText(Banners() / "banner_sunrise_42.zip"), "mine");
    EXPECT_TRUE(SaveManager::HasOnlineChannel("77", CHANNELTYPE::ICON));
    EXPECT_FALSE(SaveManager::HasOnlineChannel("77", CHANNELTYPE::BANNER));
    // Pasted into a file name, this id gives icon_77/../../Icons/icon_77.zip, which leads back to
    // the icon just imported. The check runs while that icon exists, so the answer can be false
    // only if such an id is refused.
    EXPECT_FALSE(SaveManager::HasOnlineChannel("77/../../Icons/icon_77", CHANNELTYPE::ICON));

    SaveManager::DeleteChannelAnimationFile("icon_77.zip");
    EXPECT_FALSE(SaveManager::HasOnlineChannel("77", CHANNELTYPE::ICON));
}

TEST_F(SaveAnimationTest, ChannelFileIsReplacedWholeAndDeleted) {
    quilby::Channel channel(nullptr);
    channel.id = 5;
    const fs::path path = SaveManager::SAVE_FOLDER_CHANNELS / channel.GetFileName();
    // A long old file, so that a save writing over it in place without shortening it would leave a
    // tail of x's after the new text.
    WriteText(path, std::string(4096, 'x'));
    ASSERT_TRUE(SaveManager::SaveChannel(channel));
    EXPECT_EQ(ReadText(path), channel.Serialize());
    // The exact set also rules out a temporary file left beside the channel.
    EXPECT_EQ(FileNames(SaveManager::SAVE_FOLDER_CHANNELS), (std::set<std::string>{channel.GetFileName()}));
    // Deleted twice on purpose: the second call finds no file and must pass without throwing.
    SaveManager::DeleteChannel(channel);
    SaveManager::DeleteChannel(channel);
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
