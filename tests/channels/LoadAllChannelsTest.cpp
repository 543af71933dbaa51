/*
 * Tests loading the stored channels from the start screen. A test writes channel files and
 * packages, starts the load and steps frames while a worker reads the files; the finished channels
 * are then handed to ChannelController on the main thread. A bad file or package costs no more
 * than its own channel or animation, while an empty folder brings up a question instead of a
 * hand-over. Some tests replace the animation look-up to throw or to hold the worker at a known
 * point, and whatever such a look-up refers to must live until the worker is done.
 */
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Worker.h"
#include "engine/platform/Input.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/SimulatedPhone.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "support/MediaPictureWriter.h"
#include "support/StorageStartScreen.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using quilby::ChannelAnimation;
using quilby::ChannelController;
using quilby::PopupController;

// Keeps the order of the log and drops lines of other levels, so a package name that appears in a
// plain progress line does not pass for an error.
std::vector<std::string> ErrorLines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Error) lines.push_back(line.text);
    }
    return lines;
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(fragment) != std::string::npos; });
}

// The index of the first log line holding the fragment, or -1.
int LineIndex(const engine::LogCapture& log, const std::string& fragment) {
    const auto lines = log.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].text.find(fragment) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

// Replaces the phone for one test, and puts the previous one back.
class ScopedPhone {
public:
    ScopedPhone() {
        auto phone = engine::SimulatedPhone::WithSampleApps();
        // The plain pointer is taken before ownership moves to the bridge, since the test still
        // needs to ask this phone about its calls.
        phone_ = phone.get();
        previous_ = engine::PhoneBridge::Install(std::move(phone));
    }
    // Installing the previous phone makes the bridge let go of the simulated one, so phone_ must
    // not be used after this.
    ~ScopedPhone() { engine::PhoneBridge::Install(std::move(previous_)); }
    // A copy would try to put the previous phone back a second time.
    ScopedPhone(const ScopedPhone&) = delete;
    ScopedPhone& operator=(const ScopedPhone&) = delete;

    // Counts the recorded calls of one kind since this phone was created.
    int CallsOf(engine::SimulatedPhone::Call call) const {
        const auto& calls = phone_->Calls();
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [call](const auto& record) { return record.call == call; }));
    }

private:
    engine::SimulatedPhone* phone_;
    std::unique_ptr<engine::PhoneBridge> previous_;
};

class LoadAllChannelsTest : public testsupport::StorageStartScreen {
protected:
    // File names in the order in which the channels were placed, which lets a test compare order
    // and completeness at once.
    static std::vector<std::string> PlacedFiles() {
        std::vector<std::string> names;
        for (const auto& channel : ChannelController::LoadedChannels())
            names.push_back(channel->GetFileName());
        return names;
    }
};

TEST_F(LoadAllChannelsTest, ReadableChannelsAreHandedOverInListingOrderWithTheirMediaIn) {
    WritePackage("icon_sun_7.zip", {"sun.png"});
    WritePackage("banner_sun_7.zip", {"sky.png", "sun.png"});
    WriteChannel("alpha", 0, 0, 0, "icon_sun_7.zip", "banner_sun_7.zip");
    WriteChannel("beta", 0, 1, 0, "icon_sun_7.zip");
    // Valid JSON with text where the page number belongs: the file is found and counted, but gives
    // no channel.
    WriteFile(ChannelsFolder() / "channel_wrong_1.json", R"({"gridNumber": "the first"})");
    std::vector<std::string> listed;
    // Directory order is unspecified, so the expected order is taken from the folder itself
    // instead of being assumed to be alphabetical.
    for (const auto& item : fs::directory_iterator(ChannelsFolder())) {
        const std::string name = item.path().filename().string();
        if (name != "channel_wrong_1.json") listed.push_back(name);
    }
    std::vector<float> progress;
    ProgressBar()->onValueChanged.AddListener([&progress](float value) { progress.push_back(value); });
    engine::LogCapture log;

    ASSERT_TRUE(LoadAndWait());
    EXPECT_EQ(PlacedFiles(), listed);
    // The channel that fails moves the bar on as well. Otherwise three files with one bad one
    // would stop at two thirds.
    EXPECT_EQ(progress, (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
    EXPECT_EQ(Part("ChannelNumber")->GetText(), "3/3");
    EXPECT_EQ(Part("TaskDescription")->GetText(),
              quilby::TextController::GetTranslation("general.loadinganims"));
    EXPECT_FALSE(PopupController::IsPopupOpen());

    const int started = LineIndex(log, "Started loading channels!");
    const int searching = LineIndex(log, "Searching for channels at " + ChannelsFolder().string() + "...");
    const int found = LineIndex(log, "Found 3 channels!");
    const int finished = LineIndex(log, "Finished loading channels!");
    EXPECT_TRUE(started >= 0 && started < searching && searching < found && found < finished);
    EXPECT_EQ(log.Count("Loading channel " + (ChannelsFolder() / "channel_wrong_1.json").string() + "..."),
              1);
    EXPECT_EQ(log.Count(quilby::Channel::kDeserializeError), 1);
    EXPECT_EQ(log.Count("Unable to load channel!"), 1);

    // One cached document serves both tiles; a banner waits until it is needed, and then decodes the same
    // pictures.
    const auto& placed = ChannelController::LoadedChannels();
    ChannelAnimation* icon = placed[0]->IconAnimationLink();
    ASSERT_NE(icon, nullptr);
    // Both channels name the same package and must get the same object, so its pictures are held
    // once.
    EXPECT_EQ(icon, placed[1]->IconAnimationLink());
    // Under the test's fixed step the first page's icon is asked for at the hand-over, to decode on the
    // main thread as playback steps.
    EXPECT_TRUE(icon->Media().Decoding());
    // Finishes the decoding here and now, so the test need not step through playback to see the
    // pictures.
    icon->DecodeMediaNow();
    ChannelAnimation* banner = placed[0]->BannerAnimationLink();
    ASSERT_NE(banner, nullptr);
    // The banner is linked with its layers known, but no picture is held for it until something
    // asks.
    EXPECT_FALSE(banner->FinishedLoading());
    for (const auto& layer : banner->images) EXPECT_EQ(layer->image, nullptr);
    banner->DecodeMediaNow();
    for (const auto& channel : placed) {
        for (ChannelAnimation* animation : {channel->IconAnimationLink(), channel->BannerAnimationLink()}) {
            // The second channel was written without a banner, so one of the links is null.
            if (!animation) continue;
            EXPECT_TRUE(animation->FinishedLoading());
            for (const auto& layer : animation->images) {
                ASSERT_NE(layer->image, nullptr);
                EXPECT_EQ(layer->image->Width(), 8);
                EXPECT_EQ(layer->image->Pixel(3, 3), glm::u8vec4(255, 128, 0, 255));
            }
        }
    }
}

TEST_F(LoadAllChannelsTest, BadPackagesCostTheirChannelOnlyThatAnimation) {
    WritePackage("icon_good_1.zip", {"good.png"});
    const std::string good = testsupport::ZipFiles::ReadBytes(
        quilby::SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_good_1.zip");
    const fs::path icons = quilby::SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS.parent_path();
    // Half an archive: it begins like a good one but lacks its end, where a zip keeps its
    // directory.
    WriteFile(icons / "icon_truncated_1.zip", good.substr(0, good.size() / 2));
    WriteFile(icons / "icon_notzip_1.zip", "no archive at all");
    testsupport::ZipFiles::Write(icons / "icon_nodocument_1.zip", {{"good.png", Picture()->EncodePng()}});
    testsupport::ZipFiles::Write(icons / "icon_badjson_1.zip",
                                 {{"animation.json", R"({"images": [{"layer")"}});
    // This package has a readable document but not the picture it names. It is usable, unlike the
    // four in the list below.
    WritePackage("icon_nomedia_1.zip", {"lost.png"}, false);
    const std::vector<std::string> broken = {"icon_truncated_1.zip", "icon_notzip_1.zip",
                                             "icon_nodocument_1.zip", "icon_badjson_1.zip"};
    for (int cell = 0; cell < static_cast<int>(broken.size()); ++cell) {
        // The remainder gives the column and the quotient the row, so cells 0 to 3 fill two rows
        // of two on the first page.
        WriteChannel("broken" + std::to_string(cell), 0, cell % 2, cell / 2,
                     broken[static_cast<std::size_t>(cell)]);
    }
    WriteChannel("nomedia", 1, 0, 0, "icon_nomedia_1.zip");
    WriteChannel("absent", 1, 1, 0, "icon_absent_1.zip");
    WriteChannel("good", 1, 0, 1, "icon_good_1.zip");
    engine::LogCapture log;

    ASSERT_TRUE(LoadAndWait());
    // All seven channels are placed, the four with broken packages included: losing an animation
    // does not lose the tile.
    ASSERT_EQ(ChannelController::LoadedChannels().size(), 7u);
    const auto errors = ErrorLines(log);
    for (const auto& name : broken) EXPECT_TRUE(AnyLineHas(errors, name)) << name;
    for (const auto& channel : ChannelController::LoadedChannels()) {
        SCOPED_TRACE(channel->info->name);
        ChannelAnimation* icon = channel->IconAnimationLink();
        if (channel->info->name.starts_with("broken") || channel->info->name == "absent") {
            EXPECT_EQ(icon, nullptr);
            EXPECT_FALSE(channel->IconAnimation().has_value()) << "the file, saved again, names none";
            continue;
        }
        ASSERT_NE(icon, nullptr);
        ASSERT_EQ(icon->images.size(), 1u);
        // The second page's icons decode when that page comes near.
        EXPECT_EQ(icon->FinishedLoading(), channel->gridNumber == 0 || channel->info->name == "nomedia");
        icon->DecodeMediaNow();
        const auto& image = icon->images[0]->image;
        if (channel->info->name == "nomedia") {
            // A picture missing from the package is replaced by the shared placeholder, so drawing
            // code still finds a texture.
            EXPECT_EQ(image, quilby::AnimationController::MissingDefaultTexture());
        } else {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Width(), 8);
        }
    }
}

// Five pictures whose headers declare 4096 x 4096 each: 320 MB decoded, past the budget of a package.
TEST_F(LoadAllChannelsTest, APackagePastTheMediaBudgetIsRefusedAndTheOtherChannelsLoad) {
    quilby::ChannelAnimation document(quilby::CHANNELTYPE::ICON);
    document.name = "huge";
    std::vector<testsupport::ZipFiles::Entry> entries;
    // At four bytes per pixel, 4096 x 4096 takes 64 MB. Four pictures would come to exactly 256 MB
    // and not exceed the limit; the fifth makes it 320.
    for (int i = 0; i < 5; ++i) {
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "big" + std::to_string(i) + ".png";
        // The file itself stays tiny, so the refusal must come from the declared size, before any
        // pixels are decoded. The name is read here because the layer is moved away on the next
        // line.
        entries.push_back({*layer->imageName, testsupport::MediaPictureWriter::PngHeaderOnly(4096, 4096)});
        document.AddImage(std::move(layer));
    }
    entries.insert(entries.begin(), {"animation.json", *quilby::SerializeChannelAnimation(document)});
    testsupport::ZipFiles::Write(quilby::SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / "icon_huge_1.zip",
                                 entries);
    WritePackage("icon_good_1.zip", {"good.png"});
    WriteChannel("huge", 0, 0, 0, "icon_huge_1.zip");
    WriteChannel("good", 0, 1, 0, "icon_good_1.zip");
    engine::LogCapture log;

    // The load is started directly and stepped until it ends, since this one finishes with a popup
    // open.
    quilby::SaveManager::LoadAllChannels();
    ASSERT_TRUE(StepUntil([this] { return LoadingEnded(); }));
    EXPECT_TRUE(log.Contains("Showing popup! popup.cantloadchannel"));
    EXPECT_TRUE(PopupController::IsPopupOpen());
    EXPECT_TRUE(
        AnyLineHas(ErrorLines(log), "icon_huge_1.zip is refused: its media would take more than 256 MB"));
    EXPECT_EQ(quilby::TextController::GetTranslation("popup.cantloadchannel"), "Unable to load channel!");
    ASSERT_EQ(ChannelController::LoadedChannels().size(), 2u);
    for (const auto& channel : ChannelController::LoadedChannels()) {
        // The refused package leaves its channel in place without an icon, and the good channel
        // keeps its own.
        ChannelAnimation* icon = channel->IconAnimationLink();
        EXPECT_EQ(icon != nullptr, channel->info->name == "good") << channel->info->name;
    }
}

TEST_F(LoadAllChannelsTest, OnlyUnreadableChannelFilesEndWithAnEmptyGridAndNoQuestion) {
    WriteFile(ChannelsFolder() / "channel_text_1.json", "not a channel");
    // Well-formed JSON, but a list and not an object, so it fails at a later step than the plain
    // text above.
    WriteFile(ChannelsFolder() / "channel_list_2.json", "[1, 2, 3]");
    // Not a channel file at all: only "*.json" files are channels.
    WriteFile(ChannelsFolder() / "notes.txt", "{}");
    engine::LogCapture log;
    ASSERT_TRUE(LoadAndWait());
    EXPECT_TRUE(LoadingEnded());
    EXPECT_TRUE(ChannelController::LoadedChannels().empty());
    EXPECT_FALSE(PopupController::IsPopupOpen());
    EXPECT_TRUE(log.Contains("Found 2 channels!"));
    EXPECT_EQ(log.Count("Unable to load channel!"), 2);
    // The question is meant for a folder without channel files. Files that exist but cannot be
    // read are not the same as none.
    EXPECT_FALSE(log.Contains("popup.nochannels"));
}

// What reading one channel throws, out of memory included, costs that channel only: the load ends and
// the others are placed.
TEST_F(LoadAllChannelsTest, AThrowWhileReadingAChannelCostsThatChannelOnly) {
    WriteChannel("oom", 0, 0, 0, "icon_oom_1.zip");
    WriteChannel("odd", 0, 1, 0, "icon_odd_1.zip");
    WriteChannel("fine", 0, 0, 1, "icon_fine_1.zip");
    // The look-up returns its address to the worker, so it has to outlive the load.
    ChannelAnimation fine(quilby::CHANNELTYPE::ICON);
    storage->SetAnimationLookup([&fine](const std::string& name) -> ChannelAnimation* {
        if (name == "icon_oom_1.zip") throw std::bad_alloc();
        // An int is no std::exception, so a handler for that type alone would let it escape from
        // the worker.
        if (name == "icon_odd_1.zip") throw 42;
        return &fine;
    });
    engine::LogCapture log;

    ASSERT_TRUE(LoadAndWait());
    // Writing the channel again is a short way to get its file name. The load has ended by then,
    // so the extra write does not affect it.
    EXPECT_EQ(PlacedFiles(), (std::vector<std::string>{WriteChannel("fine", 0, 0, 1).filename().string()}));
    EXPECT_EQ(Part("ChannelNumber")->GetText(), "3/3");
    EXPECT_EQ(log.Count("Unable to load channel!"), 2);
    EXPECT_TRUE(log.Contains("Finished loading channels!"));
    EXPECT_TRUE(LoadingEnded()) << "the start screen hands over";
}

// The engine stopping asks the worker to leave at its next channel instead of reading them all.
TEST_F(LoadAllChannelsTest, AStopOfTheEngineEndsTheReadingAtTheNextChannel) {
    for (int cell = 0; cell < 4; ++cell)
        WriteChannel("c" + std::to_string(cell), 0, cell % 2, cell / 2, "icon.zip");
    // Raised on the worker and read by the test's thread, hence atomic.
    std::atomic<int> lookups = 0;
    storage->SetAnimationLookup([&lookups](const std::string&) -> ChannelAnimation* {
        ++lookups;
        // Keeps the worker inside the first channel until the stop arrives. The limit of 10000
        // rounds of at least a millisecond keeps a lost request from hanging the test.
        for (int wait = 0; wait < 10000 && !engine::Worker::StopRequested(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return nullptr;
    });
    StartLoading();
    // The stop must come while the first channel is being read. Sooner, and no look-up might
    // happen at all.
    ASSERT_TRUE(StepUntil([&lookups] { return lookups > 0; }));

    engine::Worker::RequestStop();
    engine::Worker::JoinAll();
    // The request is shared by all workers, so it is cleared for later tests, but after the join:
    // cleared sooner, this worker could miss it and read on.
    engine::Worker::ClearStopRequest();
    EXPECT_EQ(lookups, 1);
}

// A data folder that cannot be written says so once, and what can be read is still shown.
TEST_F(LoadAllChannelsTest, AnUnwritableDataFolderShowsItsPopupOnceAndStillPlacesTheChannels) {
    // The existing storage started with a writable folder. It is removed so that a new one meets
    // the changed folder when it starts.
    engine::Destroy(storage);
    Step();
    // No one may write here, not even the superuser.
    const fs::path icons = quilby::SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS.parent_path();
    fs::remove_all(icons);
    // The kernel provides this directory and lets nobody create files in it. Taking away write
    // permission would not be enough when the tests run as root.
    fs::create_directory_symlink("/proc/self/fdinfo", icons);
    WriteChannel("first", 0, 0, 0, "icon_sun_7.zip");
    WriteChannel("second", 0, 1, 0);
    engine::LogCapture log;
    storage = engine::Node::Create("Storage", Scene().Root())->AddComponent<quilby::SaveManager>();
    Step();
    EXPECT_TRUE(PopupController::IsPopupOpen());
    EXPECT_EQ(log.Count("Showing popup! popup.datafolderunwritable"), 1);

    StartLoading();
    ASSERT_TRUE(StepUntil([this] { return LoadingEnded(); }));
    // Further frames after the load give a repeated popup the time to appear, so the count below
    // would catch it.
    StepSeconds(3);
    EXPECT_EQ(ChannelController::LoadedChannels().size(), 2u);
    EXPECT_EQ(log.Count("Showing popup! popup.datafolderunwritable"), 1);
    // Removes the link itself and not what it points to, so that the test's folder can be cleaned
    // up normally.
    fs::remove(icons);
}

// The question's buttons, pressed as the popup shows them.
TEST_F(LoadAllChannelsTest, AnEmptyChannelFolderAsksWhetherToRestart_SimulatedPhone) {
    struct Case {
        const char* button;
        int restarts;
        bool handedOver;
    };
    for (const Case& item : {Case{"Button_No", 0, true}, Case{"Button_Yes", 1, false}}) {
        SCOPED_TRACE(item.button);
        // A new phone for each button starts with no recorded calls, so a restart counted in one
        // round does not carry over.
        ScopedPhone phone;
        engine::LogCapture log;
        quilby::SaveManager::LoadAllChannels();
        ASSERT_TRUE(StepUntil([] { return PopupController::IsPopupOpen(); }));
        EXPECT_TRUE(log.Contains("Showing popup! popup.nochannels"));
        EXPECT_TRUE(storage->isLoadingApps) << "nothing is handed over while the question is up";
        engine::Node* popup = PopupController::_instance->CurrentPopup();
        StepSeconds(0.5);  // slid in, where its buttons stay
        TapNode(popup->Find(std::string("Middle/Elements/ButtonsYesNo/") + item.button));
        StepSeconds(0.5);
        EXPECT_EQ(phone.CallsOf(engine::SimulatedPhone::Call::Restart), item.restarts);
        EXPECT_EQ(LoadingEnded(), item.handedOver);
        // Answering no closes the popup and hands over an empty grid. Answering yes asks the phone
        // for a restart and leaves the popup up with nothing handed over.
        EXPECT_EQ(PopupController::IsPopupOpen(), !item.handedOver);
    }
}

// Loading held up on its worker: the first channel's icon look-up waits until the test lets it go.
class HeldLoadingTest : public LoadAllChannelsTest {
protected:
    HeldLoadingTest() {
        // Runs on the worker and holds it there until released_ is set. With the first channel
        // held, loading cannot finish however many frames the test steps.
        storage->SetAnimationLookup([this](const std::string& name) -> ChannelAnimation* {
            while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return name == "icon_held_1.zip" ? &held_ : nullptr;
        });
        WriteChannel("first", 0, 0, 0, "icon_held_1.zip");
        WriteChannel("second", 0, 1, 0);
    }
    // The worker must not outlive the fixture.
    ~HeldLoadingTest() override { Release(); }
    // May be called more than once: the flag stays set and a second join finds nothing to wait
    // for. The flag must be set first, or the join would wait for ever. The destructor calls it
    // while held_ and released_ still exist, which the look-up needs.
    void Release() {
        released_ = true;
        engine::Worker::JoinAll();
    }

    ChannelAnimation held_{quilby::CHANNELTYPE::ICON};
    std::atomic<bool> released_ = false;
};

TEST_F(HeldLoadingTest, TheHomeScreenWaitsForTheWorkerAndStorageGoingAwayStopsIt) {
    engine::LogCapture log;
    StartLoading();
    StepSeconds(0.5);
    EXPECT_FALSE(LoadingEnded()) << "the worker is still reading";
    engine::Destroy(storage);
    // Lets the removal of the storage take effect while the worker is still held, so the worker
    // comes back to find its owner gone.
    Step();
    Release();
    // Frames in which a hand-over queued by the worker would have run. Without them the empty list
    // below would prove little.
    Step(2);
    EXPECT_TRUE(log.Contains("Loading the channels was stopped"));
    EXPECT_TRUE(ChannelController::LoadedChannels().empty()) << "nothing is handed over";
}

// Opening the settings leaves the launcher, which ends the run.
TEST_F(HeldLoadingTest, HoldingEscapeForASecondWhileLoadingOpensTheLauncherSettings_SimulatedPhone) {
    ScopedPhone phone;
    const auto settingsCalls = [&phone] {
        return phone.CallsOf(engine::SimulatedPhone::Call::StartIntentAction);
    };
    engine::Input::InjectKey(SDLK_ESCAPE, true);
    StepSeconds(1.5);
    EXPECT_EQ(settingsCalls(), 0) << "not before loading starts";
    // Let go before loading starts, so that the time already held cannot count towards the second.
    engine::Input::InjectKey(SDLK_ESCAPE, false);
    StartLoading();
    // The phone's back key does the same as Escape. At 0.9 seconds nothing may happen yet; at 1.1
    // the settings must have been opened exactly once, not again in each frame after the limit.
    engine::Input::InjectKey(SDLK_AC_BACK, true);
    StepSeconds(0.9);
    EXPECT_EQ(settingsCalls(), 0);
    StepSeconds(0.2);
    EXPECT_EQ(settingsCalls(), 1);
    EXPECT_TRUE(Engine().QuitRequested());
    engine::Input::InjectKey(SDLK_AC_BACK, false);
}

}  // namespace
