/*
 * Keeps channel files and zipped animation packages under one data folder and brings them into the
 * channel controller's cache. The paths are static and are filled in first, when the object wakes,
 * because the folder, load and save steps build on them. A load starts on the main thread as a
 * routine and passes the reading to a worker, which shares it out over a pool in two rounds,
 * channel files and then packages. The finished channels come back to the routine, which hands
 * them to the controller. A stop flag shared by the routine and the worker ends a load early.
 * Saving runs the other way: document, images and sound are gathered in a work folder, zipped to
 * the destination, and the work folder is deleted.
 */
#include "channels/SaveManager.h"

#include <atomic>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/MediaBudget.h"
#include "channels/ChannelController.h"
#include "channels/FirstRunDefaults.h"
#include "channels/SaveMedia.h"
#include "channels/ZipPackage.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Worker.h"
#include "engine/core/WorkerPool.h"
#include "engine/platform/Input.h"
#include "engine/runtime/Engine.h"
#include "launcher/AndroidLinker.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/TextController.h"
#include "launcher/WarningController.h"

namespace quilby {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAnimationEntry = "animation.json";
constexpr const char* kOnlineInfoEntry = "onlineinfo.json";
constexpr const char* kTempPrefix = "temp_";
constexpr const char* kLoadFailedPopup = "popup.cantloadchannel";

// A text shorter than the prefix is simply unequal: substr from position 0 cuts the count to what
// is there and does not throw.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The size test must come first: the sizes are unsigned, so a text shorter than the suffix would
// wrap the start position round to a huge number and substr would throw.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// GetFolderForPackage looks for the same "icon_" at the start of a name, so the two must change
// together.
std::string KindPrefix(CHANNELTYPE type) {
    return type == CHANNELTYPE::ICON ? "icon_" : "banner_";
}

void RemoveIgnoringFailure(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// False for a folder of that name too, and for a path that cannot be examined.
bool FileExists(const fs::path& path) {
    std::error_code ignored;
    return fs::is_regular_file(path, ignored);
}

bool WriteDocument(const ChannelAnimation& animation, const fs::path& folder) {
    const auto text = SerializeChannelAnimation(animation);
    if (!text) return false;
    if (engine::AtomicFile::Write(folder / kAnimationEntry, *text)) return true;
    engine::Log::Error("Could not write " + (folder / kAnimationEntry).string());
    return false;
}

// Layer names come from whoever made the package: keep only their plain file-name part, so that loading
// the media later can only read from the package's own folder.
void KeepPlainMediaNames(ChannelAnimation& animation, const fs::path& folder) {
    for (const auto& layer : animation.images) {
        // Set even for a layer without a media name, before the early continue below.
        layer->decompPath = folder.string();
        if (!layer->imageName) continue;
        const auto plain = PlainMediaName(*layer->imageName);
        if (!plain) engine::Log::Warning("Layer media name \"" + *layer->imageName + "\" dropped");
        // When no plain part is left this clears the name: the layer stays in the animation but
        // names no media.
        layer->imageName = plain;
    }
}

void ReadOnlineInfo(ChannelAnimation& animation, const fs::path& folder) {
    const fs::path path = folder / kOnlineInfoEntry;
    // A package without this entry is normal; its animation keeps the online identity it already
    // has.
    if (!FileExists(path)) return;
    if (const auto text = engine::ReadWholeFile(path)) animation.onlineInfo = DeserializeOnlineInfo(*text);
}

// The work folder is named after the animation; a name of nothing but dots (or nothing) would name the
// serialization folder itself or its parent, which emptying the work folder would then wipe.
std::string WorkFolderName(const ChannelAnimation& animation) {
    std::string name = animation.GetValidFileName();
    // An animation named ".." with id 7 has no character other than dots, so its folder becomes
    // "unnamed_7"; "a.b" passes as it is.
    if (name.find_first_not_of('.') != std::string::npos) return name;
    return "unnamed_" + std::to_string(animation.id);
}

// The caller gives the name without "temp_": "icon_7.zip" as a preview becomes "temp_icon_7.zip"
// among the downloads, and otherwise stays "icon_7.zip" in the icon folder.
fs::path PackagePath(const std::string& fileName, bool isTemp) {
    if (isTemp) return SaveManager::TEMP_ANIMATIONS / (kTempPrefix + fileName);
    return SaveManager::GetFolderForPackage(fileName) / fileName;
}

// SDL reports Android's back button as SDLK_AC_BACK, so the phone's buttons and a keyboard's
// escape count alike.
bool IsEscapeHeld() {
    return engine::Input::GetKey(SDLK_ESCAPE) || engine::Input::GetKey(SDLK_AC_BACK) ||
           engine::Input::GetKey(SDLK_MENU);
}

}  // namespace

// Set when the loading is stopped, or the engine is: the worker leaves at its next channel.
class SaveManager::LoadingStop {
public:
    // There is no way back: every load makes a new flag, so stopping one cannot hold up the next.
    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_ || engine::Worker::StopRequested(); }

private:
    // Atomic because the main thread sets it while the worker and the pool's jobs read it.
    std::atomic<bool> stopped_ = false;
};

// The worker's result: the channels read, and whether the folder held any channel file at all.
struct SaveManager::LoadedChannels {
    std::vector<std::unique_ptr<Channel>> channels;
    // Tells an empty folder, which leads to the restart question, from a folder whose files all
    // failed to load, which leads to an empty grid.
    std::size_t fileCount = 0;
};

// Fills in paths and touches nothing on disk. Every temporary folder lies under "Temp/", which
// MakeFolders relies on when it empties them together.
void SaveManager::SetupPaths(const fs::path& dataFolder) {
    SAVE_FOLDER = dataFolder;
    SAVE_FOLDER_CHANNELS = dataFolder / "Channels/";
    SAVE_FOLDER_ANIMATIONS_ICONS = dataFolder / "Animations/Icons/";
    SAVE_FOLDER_ANIMATIONS_BANNERS = dataFolder / "Animations/Banners/";
    TEMP_GENERAL = dataFolder / "Temp/";
    TEMP_ONLINEINFO = dataFolder / "Temp/OnlineInfo/";
    TEMP_ANIMATIONINFO = dataFolder / "Temp/AnimationInfo/";
    TEMP_SERIALIZE = dataFolder / "Temp/Serialize/";
    TEMP_DESERIALIZE = dataFolder / "Temp/Deserialize/";
    TEMP_THUMBNAIL = dataFolder / "Temp/Thumbnail/";
    TEMP_ANIMATIONS = dataFolder / "Temp/Animations/";
    TEMP_REVIEW = dataFolder / "Temp/Review/";
    TEMP_RELOAD = dataFolder / "Temp/Reload/";
}

void SaveManager::ReadProperties(const engine::PropertyReader& reader) {
    simulateFirstLoad = reader.Bool("simulateFirstLoad", simulateFirstLoad);
}

void SaveManager::Awake() {
    // Without the claim nothing below runs, so a second object does not empty temporary folders
    // that the first is using.
    if (!SingleInstance<SaveManager>::Claim(this)) return;
    SetupPaths(engine::Engine::Instance()->DataDir());
    MakeFolders();
    WriteNoMedia();
    // Has to follow MakeFolders: opening a file does not create its folder, so a folder not yet
    // made would look unwritable. Start shows the popup from the stored result.
    dataFolderWritable_ = CanWriteDataFolder();
    if (defaultChannels.empty()) defaultChannels = FirstRunDefaults::ReadDefaultChannelList();
    FirstRunDefaults::KeepChannelsWithoutPreferences(*this);
    FirstRunDefaults::FixQuilbyShop(*this);
    if (FirstRunDefaults::IsFirstLoad(*this)) FirstRunDefaults::CopyDefaults(*this);
}

void SaveManager::Start() {
    if (!dataFolderWritable_) PopupController::ShowPopup(kUnwritableFolderPopup);
}

// Every folder the launcher writes to takes a file; the probe is removed again.
bool SaveManager::CanWriteDataFolder() {
    for (const auto* folder : {&SAVE_FOLDER_CHANNELS, &SAVE_FOLDER_ANIMATIONS_ICONS,
                               &SAVE_FOLDER_ANIMATIONS_BANNERS, &TEMP_DESERIALIZE}) {
        const fs::path probe = *folder / ".write_probe";
        // The stream is a temporary that closes at the end of this statement, so the probe is
        // closed before it is removed. Opening it is the whole test; no bytes are written.
        const bool written = static_cast<bool>(std::ofstream(probe, std::ios::binary));
        RemoveIgnoringFailure(probe);
        if (!written) {
            engine::Log::Error("The data folder cannot be written: " + folder->string());
            return false;
        }
    }
    return true;
}

void SaveManager::OnDisable() {
    CancelLoading();
}

void SaveManager::OnDestroy() {
    // After OnDisable this second call finds no flag to stop and no load running, and does
    // nothing.
    CancelLoading();
    SingleInstance<SaveManager>::Release(this);
}

void SaveManager::Update() {
    WatchEscapeHold();
}

// A launcher whose loading never ends must still let the user leave it.
void SaveManager::WatchEscapeHold() {
    if (!isLoadingApps || !IsEscapeHeld()) {
        // Letting go, or the end of the load, starts the count afresh, so short presses do not add
        // up.
        escapeHeldFor_ = 0;
        return;
    }
    // Opens the settings once per hold, on the frame that crosses the limit. With frames of 0.4
    // seconds the count goes 0.4, 0.8, 1.2: the third frame opens them, and on the fourth wasBelow
    // is false.
    const bool wasBelow = escapeHeldFor_ < kEscapeHoldSeconds;
    escapeHeldFor_ += engine::Time::deltaTime();
    if (wasBelow && escapeHeldFor_ >= kEscapeHoldSeconds) AndroidLinker::OpenPhoneLauncherSettings();
}

// The routines stop with this object: the worker stops reading, and nothing is handed over.
void SaveManager::CancelLoading() {
    if (loadingStop_) loadingStop_->Stop();
    // Drops this object's share alone; the worker's function holds its own, so the flag lives
    // until the worker has left.
    loadingStop_.reset();
    // The load can still count as running with no flag left, while the restart question waits for
    // its answer; the state is cleared in that case too.
    if (!isLoadingApps) return;
    isLoadingApps = false;
    engine::Log::Warning("Loading the channels was stopped");
}

void SaveManager::LoadAllChannels() {
    SaveManager* self = SingleInstance<SaveManager>::Require("LoadAllChannels");
    if (!self) return;
    if (self->isLoadingApps) {
        engine::Log::Warning("The channels are loading already");
        return;
    }
    engine::Log::Info("Started loading channels!");
    // Set before the routine starts, so a second call is turned away from here on.
    // FinishChannelsLoad or CancelLoading clears it.
    self->isLoadingApps = true;
    WarningController::SetTaskDescription(TextController::GetTranslation("general.loadinganims"));
    self->StartRoutine(self->LoadAllChannelsRoutine());
}

// The function captures nothing, so it can be copied to the worker without tying it to this
// object.
Channel::AnimationLookup SaveManager::CacheLookup() {
    return [](const std::string& fileName) {
        return ChannelController::GetOrLoadChannelAnimation(fileName, true, false);
    };
}

engine::Routine SaveManager::LoadAllChannelsRoutine() {
    auto stop = std::make_shared<LoadingStop>();
    loadingStop_ = stop;
    // Packages are loaded ahead for the controller's cache alone; a lookup set through
    // SetAnimationLookup is asked for each name directly.
    const bool throughCache = !animationLookup_;
    Channel::AnimationLookup lookup = throughCache ? CacheLookup() : animationLookup_;
    // Everything is captured by value and ReadAllChannels is static, so the worker never reaches
    // into this object, which may be destroyed before the worker is done.
    auto task = engine::Worker::Run(
        [lookup, throughCache, stop] { return ReadAllChannels(lookup, throughCache, *stop); });
    std::shared_ptr<LoadedChannels> loaded;
    // A load that failed as a whole still ends, on an empty grid rather than the start screen.
    try {
        loaded = co_await task;
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("Loading the channels failed: ") + error.what());
    } catch (...) {
        engine::Log::Error("Loading the channels failed");
    }
    // The worker has finished, so there is nothing left for CancelLoading to stop.
    loadingStop_.reset();
    if (!loaded) {
        loaded = std::make_shared<LoadedChannels>();
        // Any count but 0 would do: it steers the test below past the restart question, to
        // FinishChannelsLoad with no channels.
        loaded->fileCount = 1;
    }
    engine::Log::Info("Finished loading channels!");
    if (loaded->fileCount == 0) {
        AskToRestart();
    } else {
        FinishChannelsLoad(std::move(loaded->channels));
    }
}

// Runs on the loading worker, which coordinates the pool: the channel files are read together, then the
// packages they name (each unpacked and checked, the icons of the first page decoded); the rest of the
// media decodes when it is needed. The channels are then placed in file order, with their progress on the
// start screen through the main thread, so that what the user sees is the same on any number of cores.
std::shared_ptr<SaveManager::LoadedChannels> SaveManager::ReadAllChannels(
    const Channel::AnimationLookup& lookup, bool throughCache, const LoadingStop& stop) {
    engine::Log::Info("Searching for channels at " + SAVE_FOLDER_CHANNELS.string() + "...");
    const std::vector<fs::path> files = FilesWithExtension(SAVE_FOLDER_CHANNELS, ".json");
    const int size = static_cast<int>(files.size());
    engine::Log::Info("Found " + std::to_string(size) + " channels!");
    auto loaded = std::make_shared<LoadedChannels>();
    // Stored before the reading begins, so a load that breaks off below still reports that files
    // were there.
    loaded->fileCount = files.size();
    try {
        // One slot per file, sized before the jobs start. Each job writes its own slot, so they
        // need no lock, and the file order survives whichever job ends first.
        std::vector<std::unique_ptr<Channel>> read(files.size());
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < files.size(); ++i)
            jobs.emplace_back([&read, &files, &stop, i] {
                // A file that is skipped or fails leaves its slot null, which the steps below test
                // for.
                if (!stop.Stopped()) read[i] = ReadChannelFileCaught(files[i]);
            });
        // The jobs refer to locals of this function and the slots are read right after, so this
        // relies on RunAll returning once the last job is done.
        engine::Worker::Pool().RunAll(std::move(jobs));
        const Channel::AnimationLookup resolve = throughCache ? PreloadPackages(read, lookup, stop) : lookup;
        int number = 1;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (stop.Stopped()) break;
            engine::Log::Info("Loading channel " + files[i].string() + "...");
            // The numbers are copied because the main thread runs this later, when the loop has
            // moved on. Failed files count too: of three files the steps are 1, 2 and 3 even if
            // the second cannot be read.
            engine::MainThread::Post([number, size] { WarningController::SetProgress(number, size); });
            ++number;
            // The null test comes first, so a channel that was not read is never resolved.
            if (!read[i] || !ResolveChannelCaught(*read[i], files[i], resolve)) {
                engine::Log::Error("Unable to load channel!");
                continue;
            }
            loaded->channels.push_back(std::move(read[i]));
        }
    } catch (const std::exception& error) {
        // The load ends here; what was read is handed over.
        engine::Log::Error(std::string("Loading the channels stopped: ") + error.what());
    }
    return loaded;
}

// The packages the channels name that the cache does not hold yet, loaded together on the pool; the
// lookup it gives hands each to the cache as its first channel asks for it, and leaves every other name
// to the cache's own lookup.
Channel::AnimationLookup SaveManager::PreloadPackages(const std::vector<std::unique_ptr<Channel>>& channels,
                                                      const Channel::AnimationLookup& lookup,
                                                      const LoadingStop& stop) {
    struct Package {
        std::string fileName;
        bool firstPageIcon = false;
        std::unique_ptr<ChannelAnimation> animation;
    };
    // Shared because the lookup returned at the end keeps using the list after this function is
    // left.
    auto packages = std::make_shared<std::vector<Package>>();
    auto wanted = [&](const std::optional<std::string>& name, bool firstPageIcon) {
        // A channel without that animation, and a package already in the cache, need no job.
        if (!name || name->empty() || ChannelController::GetLoadedChannelAnimation(*name)) return;
        for (Package& package : *packages)
            if (package.fileName == *name) {
                package.firstPageIcon = package.firstPageIcon || firstPageIcon;
                return;
            }
        // Unique names also keep the jobs apart on disk, since each package is unpacked into a
        // folder named after it.
        packages->push_back({*name, firstPageIcon, nullptr});
    };
    for (const auto& channel : channels) {
        if (!channel) continue;
        wanted(channel->IconAnimation(), channel->gridNumber == 0);
        wanted(channel->BannerAnimation(), false);
    }
    // Under a fixed step the first page's icons decode on the main thread as the grid comes up, a fixed
    // number a step of the clock, so that a scripted run shows them at the same time on any machine.
    const engine::Engine* running = engine::Engine::Instance();
    const bool decodeIcons = !running || running->Settings().fixedStep <= 0;
    // Made after the list is complete: each job keeps a reference into the vector, which another
    // push_back could move.
    std::vector<std::function<void()>> jobs;
    for (Package& package : *packages)
        jobs.emplace_back([&package, &stop, decodeIcons] {
            if (stop.Stopped()) return;
            try {
                package.animation = LoadChannelAnimation(package.fileName, false);
                if (package.animation && package.firstPageIcon && decodeIcons)
                    package.animation->DecodeMediaNow();
            } catch (const std::exception& error) {
                // The failure stays with this package and the other jobs go on. If the decoding
                // was what failed, the animation is already stored and is still handed out.
                engine::Log::Error("Loading the package " + package.fileName + " failed: " + error.what());
            }
        });
    engine::Worker::Pool().RunAll(std::move(jobs));
    return [packages, lookup](const std::string& fileName) -> ChannelAnimation* {
        for (Package& package : *packages) {
            // Handing a package over leaves its entry null, so the next channel that names it goes
            // on to the cache's lookup and shares the cached one. A package that failed to load
            // takes the same way.
            if (package.fileName != fileName || !package.animation) continue;
            engine::Log::Info("Checking " + fileName);
            return ChannelController::LoadChannelAnimation(std::move(package.animation));
        }
        return lookup(fileName);
    };
}

// Whatever reading one channel throws (out of memory included) is that channel's failure.
std::unique_ptr<Channel> SaveManager::ReadChannelFileCaught(const fs::path& path) {
    try {
        return ReadChannelFile(path);
    } catch (const std::exception& error) {
        engine::Log::Error("Reading " + path.string() + " failed: " + error.what());
    } catch (...) {
        engine::Log::Error("Reading " + path.string() + " failed");
    }
    return nullptr;
}

// Gives the channel with its animations still as names; ResolveChannelCaught links them once the
// packages are loaded.
std::unique_ptr<Channel> SaveManager::ReadChannelFile(const fs::path& path) {
    const auto text = engine::ReadWholeFile(path);
    if (!text) {
        engine::Log::Error(Channel::kDeserializeError);
        return nullptr;
    }
    return Channel::Deserialize(*text);
}

// False drops the channel from the load; the file on disk is left alone.
bool SaveManager::ResolveChannelCaught(Channel& channel, const fs::path& path,
                                       const Channel::AnimationLookup& lookup) {
    try {
        channel.ResolveAnimations(lookup);
        return true;
    } catch (const std::exception& error) {
        engine::Log::Error("Reading " + path.string() + " failed: " + error.what());
    } catch (...) {
        engine::Log::Error("Reading " + path.string() + " failed");
    }
    return false;
}

// The load still counts as running while the question is open, so LoadAllChannels is refused until
// the answer. "No" ends it with an empty grid.
void SaveManager::AskToRestart() {
    PopupController::ShowPopup("popup.nochannels", {.onYes = [] { AndroidLinker::RestartApp(); },
                                                    .onNo =
                                                        [] {
                                                            PopupController::ClosePopup();
                                                            // The popup may be answered after this object is
                                                            // gone, so the instance is looked up at that moment
                                                            // instead of being captured.
                                                            if (_instance) _instance->FinishChannelsLoad({});
                                                        }});
}

void SaveManager::FinishChannelsLoad(std::vector<std::unique_ptr<Channel>> channels) {
    for (auto& channel : channels) {
        // The first page's icons are in before the grid shows: decoded with the load, or asked for now.
        if (ChannelAnimation* icon = channel->gridNumber == 0 ? channel->IconAnimationLink() : nullptr)
            icon->RequestMedia();
        // Gives the channel away, so the icon above has to be asked for first.
        ChannelController::SetupChannel(std::move(channel));
    }
    isLoadingApps = false;
    WarningController::Disappear();
}

void SaveManager::LoadAllChannelAnimations(CHANNELTYPE type) {
    for (const fs::path& path : FilesWithExtension(GetSaveFolder(type), ".zip"))
        ChannelController::GetOrLoadChannelAnimation(path.filename().string(), true, false);
}

void SaveManager::SaveAllChannels() {
    for (const auto& channel : ChannelController::LoadedChannels()) SaveChannel(*channel);
}

void SaveManager::SaveAllChannelAnimations() {
    // Both kinds are loaded first, so packages that no channel names are saved as well.
    LoadAllChannelAnimations(CHANNELTYPE::ICON);
    LoadAllChannelAnimations(CHANNELTYPE::BANNER);
    // Saving may rename a package, so the lists are walked through a copy.
    std::vector<ChannelAnimation*> cached;
    for (CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        for (const auto& animation : ChannelController::LoadedAnimations(type))
            cached.push_back(animation.get());
    }
    for (ChannelAnimation* animation : cached) animation->Save(false);
}

void SaveManager::MakeFolders() {
    CreateFolder(SAVE_FOLDER_CHANNELS);
    CreateFolder(SAVE_FOLDER_ANIMATIONS_ICONS);
    CreateFolder(SAVE_FOLDER_ANIMATIONS_BANNERS);
    // Removes whatever an earlier run left under "Temp/", including the review and reload folders.
    // Those two are not made again here; CreateFolder makes missing parents when a package is
    // unpacked there.
    RecreateFolder(TEMP_GENERAL);
    for (const auto* folder : {&TEMP_ONLINEINFO, &TEMP_ANIMATIONINFO, &TEMP_DESERIALIZE, &TEMP_SERIALIZE,
                               &TEMP_THUMBNAIL, &TEMP_ANIMATIONS}) {
        RecreateFolder(*folder);
    }
}

// Keeps the phone's media scanner out of the launcher's pictures.
void SaveManager::WriteNoMedia() {
    std::error_code error;
    // Needs the data folder to exist, and leaves a marker that is already there untouched.
    if (!fs::is_directory(SAVE_FOLDER, error) || fs::exists(SAVE_FOLDER / ".nomedia", error)) return;
    // Opening the stream is enough to create the empty file.
    std::ofstream(SAVE_FOLDER / ".nomedia", std::ios::binary);
}

bool SaveManager::SaveChannel(const Channel& channel) {
    const fs::path path = SAVE_FOLDER_CHANNELS / channel.GetFileName();
    if (engine::AtomicFile::Write(path, channel.Serialize())) return true;
    engine::Log::Error("Could not save the channel " + path.string());
    return false;
}

void SaveManager::DeleteChannel(const Channel& channel) {
    RemoveIgnoringFailure(SAVE_FOLDER_CHANNELS / channel.GetFileName());
}

bool SaveManager::SaveChannelAnimation(ChannelAnimation& animation) {
    engine::Log::Info("Saving " + animation.name.value_or("") + "!");
    const fs::path destination = GetZipPath(animation);
    const fs::path workFolder = TEMP_SERIALIZE / WorkFolderName(animation);
    // Starts from an empty folder because PackFolder is given the folder as a whole: media left by
    // an earlier save could otherwise end up in the package.
    if (!RecreateFolder(workFolder)) return false;
    // Each step runs only if the one before succeeded, so the destination is not touched until
    // document, images and sound are all in the work folder.
    const bool packed = WriteDocument(animation, workFolder) && animation.SaveImages(workFolder) &&
                        animation.SaveAudio(workFolder) && ZipPackage::PackFolder(workFolder, destination);
    DeleteFolder(workFolder);
    if (!packed) {
        engine::Log::Error("Could not save the animation package " + destination.string());
        return false;
    }
    // Follows the file just written, so a later deletion looks for that one. A failed save returns
    // above and keeps the earlier name.
    animation.importedFileName = destination.filename().string();
    return true;
}

std::unique_ptr<ChannelAnimation> SaveManager::LoadChannelAnimation(const std::string& fileName,
                                                                    bool isTemp) {
    return LoadChannelAnimation(fileName, isTemp, TEMP_DESERIALIZE);
}

std::unique_ptr<ChannelAnimation> SaveManager::LoadChannelAnimation(const std::string& fileName, bool isTemp,
                                                                    const fs::path& unpackRoot) {
    // Channel files name their packages: only a plain file name is looked for, in its own folder.
    if (PlainMediaName(fileName) != fileName) {
        engine::Log::Error("The animation package name \"" + fileName + "\" is not a file name");
        return nullptr;
    }
    const fs::path path = PackagePath(fileName, isTemp);
    if (!FileExists(path)) return nullptr;
    // Tested after the file is found, so the warning appears for an old animation that is really
    // there.
    if (EndsWith(fileName, ".json")) {
        engine::Log::Warning("The old animations aren't supported anymore!");
        return nullptr;
    }
    if (!EndsWith(fileName, ".zip")) return nullptr;
    // The stem comes from the full path, so an installed "icon_7.zip" unpacks into "icon_7" and
    // its preview into "temp_icon_7", and neither empties the other's folder.
    const fs::path folder = unpackRoot / path.stem();
    if (!RecreateFolder(folder)) {
        engine::Log::Error("Could not unpack the animation package " + path.string());
        return nullptr;
    }
    // The folder stays after loading because the layers read their media from it later. Loading
    // the same package again under the same root empties it, which is why a caller can choose
    // another root.
    auto animation = UnpackChannelAnimation(path, folder).animation;
    if (!animation) return nullptr;
    // For a preview this name includes "temp_", by which DeleteChannelAnimationFile finds the
    // downloads folder.
    animation->importedFileName = path.filename().string();
    animation->isTemp = isTemp;
    return animation;
}

SaveManager::UnpackedAnimation SaveManager::UnpackChannelAnimation(const fs::path& zipPath,
                                                                   const fs::path& folder) {
    if (!ZipPackage::UnzipFile(zipPath, folder)) {
        engine::Log::Error("Could not unpack the animation package " + zipPath.string());
        return {nullptr, PackageProblem::Unreadable};
    }
    const auto text = engine::ReadWholeFile(folder / kAnimationEntry);
    if (!text) {
        engine::Log::Error("The animation package " + zipPath.string() + " has no " + kAnimationEntry);
        return {nullptr, PackageProblem::NoDocument};
    }
    auto animation = DeserializeChannelAnimation(*text);
    if (!animation) {
        engine::Log::Error("The animation package " + zipPath.string() + " holds a broken document");
        return {nullptr, PackageProblem::BrokenDocument};
    }
    // Comes before the steps that work with the media, so that they see plain names and the folder
    // to read from.
    KeepPlainMediaNames(*animation, folder);
    animation->PrepareImages(folder);
    if (const auto overBudget = MediaBudget::Exceeded(*animation, folder)) {
        engine::Log::Error("The animation package " + zipPath.string() + " is refused: " + *overBudget);
        // Posted because packages are also loaded on the pool, while popups belong to the main
        // thread.
        engine::MainThread::Post([] { PopupController::ShowPopup(kLoadFailedPopup); });
        return {nullptr, PackageProblem::BrokenDocument};
    }
    animation->FindAudio(folder);
    // Read last and optional: a package without an online identity is still complete.
    ReadOnlineInfo(*animation, folder);
    return {std::move(animation), PackageProblem::None};
}

// Saving picks the folder by type while loading picks it by name, so a package is found again as
// long as icon file names begin with "icon_" and banner file names do not.
fs::path SaveManager::GetZipPath(const ChannelAnimation& animation) {
    return GetSaveFolder(animation.type) / animation.GetCurrentFileName();
}

fs::path SaveManager::GetSaveFolder(CHANNELTYPE type) {
    return type == CHANNELTYPE::ICON ? SAVE_FOLDER_ANIMATIONS_ICONS : SAVE_FOLDER_ANIMATIONS_BANNERS;
}

// Knows nothing of "temp_": "temp_icon_7.zip" would count as a banner, so callers deal with
// previews before asking.
fs::path SaveManager::GetFolderForPackage(std::string_view fileName) {
    return StartsWith(fileName, "icon_") ? SAVE_FOLDER_ANIMATIONS_ICONS : SAVE_FOLDER_ANIMATIONS_BANNERS;
}

// Uses the name the package was loaded or last saved under, since the animation may have been
// renamed after that while the file has not.
void SaveManager::DeleteChannelAnimationFile(const ChannelAnimation& animation) {
    DeleteChannelAnimationFile(animation.GetImportedFileName());
}

void SaveManager::DeleteChannelAnimationFile(const std::string& fileName) {
    const auto plain = PlainMediaName(fileName);
    if (!plain) return;
    // The preview test comes first because GetFolderForPackage would send a "temp_" name to the
    // banners.
    const fs::path folder = StartsWith(*plain, kTempPrefix) ? TEMP_ANIMATIONS : GetFolderForPackage(*plain);
    RemoveIgnoringFailure(folder / *plain);
}

// Copies the bytes as they are, without opening the package; its content is examined when it is
// loaded. False means either that the name is taken, which is not logged, or that reading or
// writing failed, which is.
bool SaveManager::ImportChannelAnimation(const fs::path& path) {
    const std::string name = path.filename().string();
    const fs::path destination = GetFolderForPackage(name) / name;
    if (FileExists(destination)) return false;
    const auto bytes = engine::ReadWholeFile(path);
    if (bytes && engine::AtomicFile::Write(destination, *bytes)) return true;
    engine::Log::Error("Could not import the animation package " + path.string());
    return false;
}

bool SaveManager::HasOnlineChannel(const std::string& id, CHANNELTYPE type) {
    const std::string name = KindPrefix(type) + id + ".zip";
    return PlainMediaName(name) == name && FileExists(GetSaveFolder(type) / name);
}

bool SaveManager::HasTempChannel(const std::string& id, CHANNELTYPE type) {
    // The same form PackagePath gives a preview: id "7" as an icon becomes "temp_icon_7.zip".
    const std::string name = kTempPrefix + KindPrefix(type) + id + ".zip";
    return PlainMediaName(name) == name && FileExists(TEMP_ANIMATIONS / name);
}

// The extension includes its dot and is compared exactly, so ".ZIP" does not match ".zip".
// Subfolders are not searched.
std::vector<fs::path> SaveManager::FilesWithExtension(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms keep the listing from throwing. A folder that cannot be opened gives no
    // files; an error part of the way ends the loop, is logged, and leaves the files found so far.
    for (fs::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
        if (item->path().extension() == extension && FileExists(item->path())) files.push_back(item->path());
    }
    if (error) engine::Log::Error("Could not list " + folder.string() + ": " + error.message());
    return files;
}

// Makes missing parents too, and a folder that already exists counts as success.
bool SaveManager::CreateFolder(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (!error) return true;
    engine::Log::Error("Could not make the folder " + path.string() + ": " + error.message());
    return false;
}

// The result speaks for the creation alone, as DeleteFolder reports nothing.
bool SaveManager::RecreateFolder(const fs::path& path) {
    DeleteFolder(path);
    return CreateFolder(path);
}

// Deletes everything below the path, so callers must pass a folder of their own, never one shared
// with others; WorkFolderName exists to keep to that. A missing folder is no error.
void SaveManager::DeleteFolder(const fs::path& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

}  // namespace quilby
