/*
 * Owns the placed channels and the cached animations, and keeps the links between them valid while
 * packages are loaded, reloaded, installed and deleted. Installed animations sit in one list per
 * type and previews in a temporary list; a copy taken out of the cache while a channel still shows
 * it moves to the retired list until no channel links to it. Reloads read the package on the
 * worker pool and swap the new copy in after the await, one at a time for each name. The static
 * methods work on the single claimed instance, and opening, starting or changing a channel is
 * passed on to the view.
 */
#include "channels/ChannelController.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>

#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/CultureOrder.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/core/Worker.h"
#include "engine/core/WorkerPool.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTweens.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "settings/SettingsController.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// Handed out by reference when there is no instance, so callers can loop over the result without a
// check.
const ChannelController::AnimationList kNoAnimations;
const std::vector<std::unique_ptr<Channel>> kNoChannels;

// A package read on the worker pool, for the main thread to take.
struct ReadPackage {
    // Null when the package could not be read.
    std::unique_ptr<ChannelAnimation> animation;
};

// The job copies its arguments, since it can outlive the caller's references. Each path sets a
// result, a failed Submit included, because the coroutine awaiting the task would otherwise never
// resume. Failure shows as a null animation inside the result, not as an exception.
engine::Task<std::shared_ptr<ReadPackage>> ReadPackageOnPool(const std::string& fileName, bool isTemp,
                                                             const fs::path& unpackRoot, bool decodeMedia) {
    engine::TaskSource<std::shared_ptr<ReadPackage>> source;
    auto job = [source, fileName, isTemp, unpackRoot, decodeMedia] {
        auto read = std::make_shared<ReadPackage>();
        try {
            read->animation = SaveManager::LoadChannelAnimation(fileName, isTemp, unpackRoot);
            if (read->animation && decodeMedia) read->animation->DecodeMediaNow();
        } catch (const std::exception& error) {
            engine::Log::Error("Reading the package " + fileName + " again failed: " + error.what());
            // An error while decoding also drops the animation, so a half-prepared copy never
            // replaces the one on screen.
            read->animation.reset();
        }
        source.SetResult(std::move(read));
    };
    try {
        engine::Worker::Pool().Submit(std::move(job));
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("The package could not be read again: ") + error.what());
        source.SetResult(std::make_shared<ReadPackage>());
    }
    return source.GetTask();
}

// Temp names are brought to one spelling, so that a preview asked for with or without its prefix
// waits in the same queue. The prefix also keeps a preview's reloads apart from those of the
// installed package of the same name.
std::string ReloadKey(const std::string& fileName, bool isTemp) {
    return isTemp ? PackageFiles::kTempPrefix + PackageFiles::WithoutTempPrefixes(fileName) : fileName;
}

// Under a fixed step media decodes on the main thread in its turn, so that scripted runs repeat.
bool IsFixedStep() {
    const engine::Engine* running = engine::Engine::Instance();
    return running && running->Settings().fixedStep > 0;
}

}  // namespace

struct ChannelController::State {
    std::map<CHANNELTYPE, AnimationList> loadedAnimationsList;
    // By reload key: the last reload's end, and how many reloads have read the package.
    std::map<std::string, engine::Task<void>> reloadsRunning;
    // The parity picks the unpack folder: counts 0, 2 and 4 use TEMP_RELOAD, counts 1 and 3
    // TEMP_DESERIALIZE.
    std::map<std::string, std::uint64_t> reloadsRead;
    AnimationList tempAnimations;
    // Dropped from the cache but still shown by channels; the look-ups never find them.
    AnimationList retiredAnimations;
    // Owns the channels. Raw Channel pointers handed out stay valid when the vector grows, and end
    // when the channel is erased.
    std::vector<std::unique_ptr<Channel>> loadedChannels;
};

ChannelController::ChannelController() : state_(std::make_unique<State>()) {}

// A copy starts with empty caches and no channels, as the state's owning pointers cannot be
// shared; only the view's settings come along.
ChannelController::ChannelController(const ChannelController& other)
    : ComponentOf(other), state_(std::make_unique<State>()), view_(other.view_) {}

ChannelController::~ChannelController() {
    // Channels first: they leave the linked lists of the animations dropped after them.
    state_->loadedChannels.clear();
}

ChannelController* ChannelController::Instance(const char* operation) {
    return SingleInstance<ChannelController>::Require(operation);
}

// An instance that fails to claim the single place does nothing more and leaves its view asleep.
// Indexing the map is enough to create the two empty lists.
void ChannelController::Awake() {
    if (!SingleInstance<ChannelController>::Claim(this)) return;
    state_->loadedAnimationsList[CHANNELTYPE::ICON];
    state_->loadedAnimationsList[CHANNELTYPE::BANNER];
    view_.Awake(*this);
}

// Only the instance that held the claim cleans up. The view goes first, because it can still point
// to the open channel, which is destroyed on the next line.
void ChannelController::OnDestroy() {
    if (!SingleInstance<ChannelController>::Release(this)) return;
    view_.OnDestroy();
    state_->loadedChannels.clear();
}

void ChannelController::ReadProperties(const engine::PropertyReader& reader) {
    view_.ReadProperties(reader);
}

void ChannelController::RemapReferences(const engine::CloneMap& map) {
    view_.RemapReferences(map);
}

// Gives what is cached now and reads nothing from disk; GetAllChannelAnimations loads first.
const ChannelController::AnimationList& ChannelController::LoadedAnimations(CHANNELTYPE type) {
    if (!_instance) return kNoAnimations;
    return _instance->state_->loadedAnimationsList[type];
}

const ChannelController::AnimationList& ChannelController::TempAnimations() {
    return _instance ? _instance->state_->tempAnimations : kNoAnimations;
}

// Previews come before installed packages, and within each kind the cache before the disk. With
// includeTemp alone the installed packages are never looked at, and with neither flag the result
// is null.
ChannelAnimation* ChannelController::GetOrLoadChannelAnimation(const std::string& fileName, bool includeFiles,
                                                               bool includeTemp) {
    if (fileName.empty() || !Instance("GetOrLoadChannelAnimation")) return nullptr;
    engine::Log::Info("Checking " + fileName);
    if (includeTemp) {
        if (ChannelAnimation* cached = GetTempChannelAnimation(fileName)) return cached;
        engine::Log::Info("Loading temp " + fileName + " from disk.");
        if (ChannelAnimation* loaded = LoadChannelAnimation(fileName, true)) return loaded;
    }
    if (!includeFiles) return nullptr;
    if (ChannelAnimation* cached = GetLoadedChannelAnimation(fileName)) return cached;
    engine::Log::Info("Loading " + fileName + " from disk.");
    return LoadChannelAnimation(fileName, false);
}

// The cache keeps documents by their own type, which a package's name need not tell ("icon_" is only
// how the launcher names them): both lists are searched.
ChannelAnimation* ChannelController::GetLoadedChannelAnimation(const std::string& fileName) {
    if (!_instance) return nullptr;
    for (const auto& [type, list] : _instance->state_->loadedAnimationsList) {
        if (ChannelAnimation* found = GetAnimationInList(list, fileName, false)) return found;
    }
    return nullptr;
}

ChannelAnimation* ChannelController::GetTempChannelAnimation(const std::string& fileName) {
    if (!_instance) return nullptr;
    return GetAnimationInList(_instance->state_->tempAnimations, fileName, true);
}

// Previews match with or without their temp prefix, on either side; installed names must match
// exactly. The list keeps ownership of the animation returned.
ChannelAnimation* ChannelController::GetAnimationInList(const AnimationList& list,
                                                        const std::string& fileName, bool isTemp) {
    const std::string plainName = isTemp ? PackageFiles::WithoutTempPrefixes(fileName) : std::string();
    for (const auto& animation : list) {
        const std::string name = animation->GetImportedFileName();
        if (name == fileName || (isTemp && PackageFiles::WithoutTempPrefixes(name) == plainName))
            return animation.get();
    }
    return nullptr;
}

// Does not look in the cache first: a caller that wants a single copy per package searches before
// loading, as GetOrLoadChannelAnimation does.
ChannelAnimation* ChannelController::LoadChannelAnimation(const std::string& fileName, bool isTemp) {
    if (!Instance("LoadChannelAnimation")) return nullptr;
    auto animation = SaveManager::LoadChannelAnimation(fileName, isTemp);
    return animation ? AddAnimationToList(std::move(animation)) : nullptr;
}

ChannelAnimation* ChannelController::LoadChannelAnimation(std::unique_ptr<ChannelAnimation> animation) {
    if (!animation || !Instance("LoadChannelAnimation")) return nullptr;
    return AddAnimationToList(std::move(animation));
}

ChannelAnimation* ChannelController::AddAnimationToList(std::unique_ptr<ChannelAnimation> animation) {
    ChannelController* self = Instance("AddAnimationToList");
    if (!self || !animation) return nullptr;
    // The raw pointer is taken before the move and stays good afterwards, since sorting the list
    // moves the owners and not the animations.
    ChannelAnimation* added = animation.get();
    if (animation->isTemp) {
        self->state_->tempAnimations.push_back(std::move(animation));
        return added;
    }
    // The document's own type picks the list, not its file name. The stable sort leaves animations
    // of equal name in their order of arrival, and one without a name sorts as an empty string.
    // Previews above are not sorted at all.
    AnimationList& list = self->state_->loadedAnimationsList[animation->type];
    list.push_back(std::move(animation));
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return CultureOrder::Less(a->name.value_or(""), b->name.value_or(""));
    });
    return added;
}

const std::vector<std::unique_ptr<Channel>>& ChannelController::LoadedChannels() {
    return _instance ? _instance->state_->loadedChannels : kNoChannels;
}

// A linear search over the placed channels; null means that the cell is free.
Channel* ChannelController::FindChannel(int grid, int channelX, int channelY) {
    for (const auto& channel : LoadedChannels()) {
        if (channel->gridNumber == grid && channel->xPosition == channelX && channel->yPosition == channelY)
            return channel.get();
    }
    return nullptr;
}

// Takes ownership in every case. When the cell is occupied the channel already there stays, and
// the new one is destroyed on return.
Channel* ChannelController::SetupChannel(std::unique_ptr<Channel> channel) {
    ChannelController* self = Instance("SetupChannel");
    if (!self || !channel) return nullptr;
    if (FindChannel(channel->gridNumber, channel->xPosition, channel->yPosition)) {
        engine::Log::Info(
            "There are 2 (or more!) channels in the position:\nGrid=" + std::to_string(channel->gridNumber) +
            ", X=" + std::to_string(channel->xPosition) + ", Y=" + std::to_string(channel->yPosition));
        return nullptr;
    }
    Channel* placed = channel.get();
    self->state_->loadedChannels.push_back(std::move(channel));
    // The channel is in the list before its tile is made, so look-ups during the insertion already
    // find it.
    AppController::InsertChannel(*placed);
    return placed;
}

// The order matters: the channel must still exist while its display objects are handed back and
// its file is deleted. Erasing it destroys it, so the caller's reference is dead afterwards.
// Retired copies are checked last, as this may have been the final channel showing one.
void ChannelController::DeleteChannel(Channel& channel) {
    ChannelController* self = Instance("DeleteChannel");
    if (!self) return;
    channel.UnlinkAnimations();
    SaveManager::DeleteChannel(channel);
    std::erase_if(self->state_->loadedChannels,
                  [&channel](const auto& own) { return own.get() == &channel; });
    self->ReleaseUnshownRetired();
}

// Adding the channel itself is the settings' work: their app selection takes the cell from here.
void ChannelController::OnHoldEmptyChannel(int gridNumber, int x, int y) {
    if (AppController::IsTransitioning() || PopupController::IsPopupOpen()) return;
    engine::Log::Info("Asked to add a channel at Grid=" + std::to_string(gridNumber) +
                      ", X=" + std::to_string(x) + ", Y=" + std::to_string(y));
    // The cell is captured by value because the answer comes after this call has returned. The
    // position is given to the settings before the app selection opens, since the selection's
    // callback passes on only the app.
    const auto yes = [gridNumber, x, y] {
        PopupController::ClosePopup();
        SettingsController::SetupNewChannelPosition(gridNumber, x, y);
        SettingsController::OpenAppSelection([](std::shared_ptr<AppInfo> app) {
            SettingsController::OnAppSelection_CreateChannel(std::move(app));
        });
    };
    PopupController::ShowPopup("popup.addchannel",
                               {.onYes = yes, .onNo = [] { PopupController::ClosePopup(); }});
}

// The last row's index with two columns to a page: 8 apps make 4 rows, so the result is 3.
int ChannelController::GetMaxChannelY() {
    return AppController::maxAppsPerScreen() / 2 - 1;
}

void ChannelController::CoverChannels() {
    FadeCovers(kCoverAlpha);
}

void ChannelController::UncoverChannels() {
    FadeCovers(0);
}

// Lifted channels have no tile and are skipped, as are tiles without a cover.
void ChannelController::FadeCovers(float alpha) {
    for (const auto& channel : LoadedChannels()) {
        AppHandler* tile = channel->appHandler.Get();
        if (engine::Image* cover = tile ? tile->Cover() : nullptr)
            engine::RectTweens::Fade(cover, alpha, kCoverSeconds);
    }
}

// An animation shared by several channels is stopped once for each of them; banners are left
// alone.
void ChannelController::RefreshIconAnimations() {
    for (const auto& channel : LoadedChannels())
        if (ChannelAnimation* icon = channel->IconAnimationLink()) icon->Stop();
}

Channel* ChannelController::CurrentChannel() {
    return _instance ? _instance->view_.Current() : nullptr;
}

// --- The cache's upkeep ---

std::unique_ptr<ChannelAnimation> ChannelController::TakeFromCache(ChannelAnimation* animation) {
    // Hands ownership to the caller, so the animation lives on while channels still link to it.
    // The list is chosen from isTemp and type, which must therefore still have the values the
    // animation was filed under; with either changed first, the search would fail and return null.
    if (!animation || !_instance) return nullptr;
    AnimationList& list = animation->isTemp ? _instance->state_->tempAnimations
                                            : _instance->state_->loadedAnimationsList[animation->type];
    const auto found = std::find_if(list.begin(), list.end(),
                                    [animation](const auto& own) { return own.get() == animation; });
    if (found == list.end()) return nullptr;
    std::unique_ptr<ChannelAnimation> taken = std::move(*found);
    list.erase(found);
    taken->Stop();
    return taken;
}

// Without deleteFile the animation only leaves the cache, and channels showing it keep it through
// the retired list. With deleteFile the channels lose it, their files are rewritten, and the
// package is removed from disk.
void ChannelController::DeleteChannelAnimation(ChannelAnimation* animation, bool deleteFile) {
    ChannelController* self = Instance("DeleteChannelAnimation");
    if (!animation || !self) return;
    std::unique_ptr<ChannelAnimation> taken = TakeFromCache(animation);
    if (!taken) {
        engine::Log::Warning("ChannelController.DeleteChannelAnimation: the animation is not cached");
        return;
    }
    if (deleteFile) {
        // The channels forget it, a lifted one too, and their files are rewritten before the package
        // goes, so that no channel file names a package that is gone; one that could not be rewritten
        // keeps the package.
        bool channelsRewritten = true;
        for (const auto& channel : LoadedChannels()) {
            // Both links are compared before either is cleared, because SetIconAnimation and
            // SetBannerAnimation drop them.
            const bool icon = channel->IconAnimationLink() == taken.get();
            const bool banner = channel->BannerAnimationLink() == taken.get();
            if (icon) channel->SetIconAnimation(std::nullopt);
            if (banner) channel->SetBannerAnimation(std::nullopt);
            // Save stands on the left so that it runs for each affected channel, even after an
            // earlier one has failed.
            if (icon || banner) channelsRewritten = channel->Save() && channelsRewritten;
        }
        taken->linkedChannels.clear();
        if (channelsRewritten)
            SaveManager::DeleteChannelAnimationFile(*taken);
        else
            engine::Log::Warning("Keeping the package " + taken->GetImportedFileName() +
                                 ": a channel still names it");
    }
    // After a deletion no placed channel links to the animation any more, so this call destroys it
    // at once; otherwise it stays for as long as it is shown.
    self->Retire(std::move(taken));
}

// One reload of a name at a time: each waits for the one before it, so that two never unpack into one
// folder and the later download is the one that shows.
struct ChannelController::ReloadTurn {
    // Taking a turn puts this reload's task at the end of the queue for its key. With reloads A, B
    // and C of one name, B waits for A's task and C for B's, so they run in the order in which
    // they took their turns. A finished task is not waited for, and previous then stays empty.
    ReloadTurn(State& state, const std::string& key) {
        engine::Task<void>& last = state.reloadsRunning[key];
        if (last.Valid() && !last.IsDone()) previous = last;
        last = mine.GetTask();
    }
    ReloadTurn(const ReloadTurn&) = delete;
    ReloadTurn& operator=(const ReloadTurn&) = delete;
    // The destructor ends the turn, so each way out of the coroutine wakes the next reload; an
    // early return without it would leave the queue waiting forever.
    ~ReloadTurn() { mine.SetResult(); }

    engine::Task<void> previous;
    engine::TaskSource<void> mine;
};

// Takes the name by value, since the coroutine needs it after the caller's string may be gone. The
// result is true only when a new copy was swapped in; a package that is not cached is not loaded.
engine::Task<bool> ChannelController::RefreshAnimation(std::string fileName, bool isTemp) {
    ChannelController* self = Instance("RefreshAnimation");
    if (!self || !FindCopyToReload(fileName, isTemp)) co_return false;
    // The turn is taken before the first await, and lives until the coroutine ends.
    const ReloadTurn turn(*self->state_, ReloadKey(fileName, isTemp));
    if (turn.previous.Valid()) co_await turn.previous;
    // During the wait the controller may have been destroyed or the copy dropped, so both are
    // looked up again, and _instance is used from here on instead of self.
    if (!_instance || !FindCopyToReload(fileName, isTemp)) co_return false;
    // The copy on screen keeps its unpacked files until the new copy replaces it: reloads unpack under
    // TEMP_RELOAD and TEMP_DESERIALIZE by turns.
    const fs::path unpackRoot = _instance->state_->reloadsRead[ReloadKey(fileName, isTemp)]++ % 2 == 0
                                    ? SaveManager::TEMP_RELOAD
                                    : SaveManager::TEMP_DESERIALIZE;
    // Media is decoded ahead on the pool only if the present copy already has decoded media; a
    // package that nobody has played yet stays undecoded.
    const bool decodeMedia = FindCopyToReload(fileName, isTemp)->Media().DecodedBytes() > 0 && !IsFixedStep();
    engine::Task<std::shared_ptr<ReadPackage>> reading =
        ReadPackageOnPool(fileName, isTemp, unpackRoot, decodeMedia);
    const std::shared_ptr<ReadPackage> read = co_await reading;
    // Looked up once more after the read, because a pointer taken before the await could lead to a
    // copy deleted or replaced meanwhile. The new copy is then simply dropped.
    ChannelAnimation* current = _instance ? FindCopyToReload(fileName, isTemp) : nullptr;
    if (!current) co_return false;
    if (!read->animation) {
        engine::Log::Error("The animation package " + fileName +
                           " could not be read again; its channels keep the copy they show");
        co_return false;
    }
    SwapInReloaded(*current, std::move(read->animation));
    co_return true;
}

// Searches the cache only, so a null result means there is nothing to replace.
ChannelAnimation* ChannelController::FindCopyToReload(const std::string& fileName, bool isTemp) {
    return isTemp ? GetTempChannelAnimation(fileName) : GetLoadedChannelAnimation(fileName);
}

// The old copy stays alive while its channels are moved, so that their identities can be read; the
// channels that do not move keep showing it.
void ChannelController::SwapInReloaded(ChannelAnimation& current, std::unique_ptr<ChannelAnimation> fresh) {
    // The old copy leaves the cache before the new one enters, so that a search by file name
    // cannot find the outdated one.
    std::unique_ptr<ChannelAnimation> old = TakeFromCache(&current);
    ChannelAnimation* added = AddAnimationToList(std::move(fresh));
    // Channels are moved only for installed packages; a reloaded preview just takes its place in
    // the temporary list.
    if (added && !added->isTemp) MoveChannelsToNewCopy(*added);
    // Retiring comes last, because moving the channels compares against the old copy's online
    // identity. If all its channels have moved, it is destroyed here.
    _instance->Retire(std::move(old));
}

// An animation that no channel shows is destroyed within this call, so pointers to it must not be
// used afterwards. Null is accepted and only triggers the check of the others.
void ChannelController::Retire(std::unique_ptr<ChannelAnimation> animation) {
    if (animation) state_->retiredAnimations.push_back(std::move(animation));
    ReleaseUnshownRetired();
}

void ChannelController::ReleaseUnshownRetired() {
    std::erase_if(state_->retiredAnimations,
                  [](const auto& retired) { return !IsShownByAChannel(*retired); });
}

// By the channels' own links rather than the linked lists, which a lifted channel has left.
bool ChannelController::IsShownByAChannel(const ChannelAnimation& animation) {
    const auto& placed = LoadedChannels();
    return std::any_of(placed.begin(), placed.end(), [&animation](const auto& channel) {
        return channel->IconAnimationLink() == &animation || channel->BannerAnimationLink() == &animation;
    });
}

// Matched by online identity only: a channel whose animation of this kind came from the same shop
// entry follows the new copy. Its other animation stays as it is, display objects and all.
void ChannelController::MoveChannelsToNewCopy(ChannelAnimation& fresh) {
    // A package without an online identity matches no channel; its channels keep the old copy,
    // which the retired list holds for them.
    if (!fresh.onlineInfo) return;
    const bool isIcon = fresh.type == CHANNELTYPE::ICON;
    for (const auto& channel : LoadedChannels()) {
        const ChannelAnimation* shown =
            isIcon ? channel->IconAnimationLink() : channel->BannerAnimationLink();
        if (!shown || !shown->onlineInfo || shown->onlineInfo->animationId != fresh.onlineInfo->animationId)
            continue;
        // Remembered before the name is changed, for the lookup below.
        ChannelAnimation* other = isIcon ? channel->BannerAnimationLink() : channel->IconAnimationLink();
        if (isIcon)
            channel->SetIconAnimation(fresh.GetImportedFileName());
        else
            channel->SetBannerAnimation(fresh.GetImportedFileName());
        // ResolveAnimations asks for both names and drops one that finds nothing. The other
        // animation is therefore offered directly: it may be a retired copy, which a search of the
        // cache would miss or answer with a newer one.
        channel->ResolveAnimations([&fresh, other](const std::string& name) -> ChannelAnimation* {
            if (name == fresh.GetImportedFileName()) return &fresh;
            if (other && name == other->GetImportedFileName()) return other;
            return GetLoadedChannelAnimation(name);
        });
    }
}

// Builds the preview's path from its id, as temp prefix, kind prefix, id and extension, and leaves
// the rest to the overload that takes a path.
engine::Task<void> ChannelController::ImportTempChannelAnimation(std::string animationId, CHANNELTYPE type) {
    return ImportTempChannelAnimation(SaveManager::TEMP_ANIMATIONS /
                                      (PackageFiles::kTempPrefix + PackageFiles::KindPrefix(type) +
                                       animationId + PackageFiles::kPackageExtension));
}

// Installs a preview by moving its package into the save folder. Nothing happens unless the
// package exists and its preview is cached, and a failed move leaves the preview in the temporary
// list.
engine::Task<void> ChannelController::ImportTempChannelAnimation(fs::path path) {
    ChannelController* self = Instance("ImportTempChannelAnimation");
    if (!self || !PackageFiles::FileExists(path)) co_return;
    const std::string tempName = path.filename().string();
    ChannelAnimation* preview = GetTempChannelAnimation(tempName);
    if (!preview) co_return;
    const std::string installedName = PackageFiles::WithoutTempPrefixes(tempName);
    const fs::path destination = SaveManager::GetSaveFolder(preview->type) / installedName;
    // Asked before the move, since afterwards a file stands at the destination either way.
    const bool replaces = PackageFiles::FileExists(destination);
    if (!PackageFiles::MovePackage(path, destination)) co_return;
    std::unique_ptr<ChannelAnimation> kept = TakeFromCache(preview);
    if (kept->importedFileName.starts_with(PackageFiles::kTempPrefix))
        kept->importedFileName.erase(0, std::char_traits<char>::length(PackageFiles::kTempPrefix));
    // Cleared only after TakeFromCache, which needs the flag to find the preview in the temporary
    // list.
    kept->isTemp = false;
    // With nothing to replace, the preview object itself becomes the installed copy, and no second
    // read of the package is needed.
    if (!replaces) {
        self->state_->loadedAnimationsList[kept->type].push_back(std::move(kept));
        co_return;
    }
    // The installed copy's channels move to the package just put in its place.
    self->Retire(std::move(kept));
    // Reads the package from its new place and moves the channels over by online identity. If the
    // replaced package was not cached the reload ends at once, and the package is read when it is
    // next asked for.
    engine::Task<bool> reloading = RefreshAnimation(installedName, false);
    (void)co_await reloading;
}

// The result refers to the cache's own list, so it changes with later loads and removals.
const ChannelController::AnimationList& ChannelController::GetAllChannelAnimations(CHANNELTYPE type) {
    SaveManager::LoadAllChannelAnimations(type);
    return LoadedAnimations(type);
}

// Lists each animation once, in the order of first use. Retired copies still on show are included,
// so not every entry can be found in the cache.
std::vector<ChannelAnimation*> ChannelController::GetUsedChannelAnimations() {
    std::vector<ChannelAnimation*> used;
    auto add = [&used](ChannelAnimation* animation) {
        if (animation && std::find(used.begin(), used.end(), animation) == used.end())
            used.push_back(animation);
    };
    for (const auto& channel : LoadedChannels()) {
        add(channel->IconAnimationLink());
        add(channel->BannerAnimationLink());
    }
    return used;
}

// Describes the packages without adding them to the cache; one whose information cannot be had is
// left out.
std::vector<AnimationBasicInfo> ChannelController::GetAllChannelInfo(CHANNELTYPE type) {
    std::vector<AnimationBasicInfo> infos;
    for (const std::string& name : PackageFiles::PackagesIn(SaveManager::GetSaveFolder(type)))
        if (auto info = GetAnimationBasicInfo(name)) infos.push_back(std::move(*info));
    return infos;
}

// A cached copy answers without opening the package.
std::optional<AnimationBasicInfo> ChannelController::GetAnimationBasicInfo(const std::string& fileName) {
    if (fileName.empty()) return std::nullopt;
    if (const ChannelAnimation* cached = GetLoadedChannelAnimation(fileName)) return cached->GetBasicInfo();
    return PackageFiles::ReadBasicInfo(fileName);
}

// Icons come first, then banners; packages that have no online information are left out.
std::vector<OnlineInfo> ChannelController::GetAllOnlineInfos() {
    std::vector<OnlineInfo> infos;
    for (CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        for (const std::string& name : PackageFiles::PackagesIn(SaveManager::GetSaveFolder(type)))
            if (auto info = GetOnlineInfo(name, true, false)) infos.push_back(std::move(*info));
    }
    return infos;
}

// The two flags choose which caches are searched; the package file is read whenever neither gives
// a copy. A cached copy without online information ends the search with none, and the disk is not
// asked.
std::optional<OnlineInfo> ChannelController::GetOnlineInfo(const std::string& fileName, bool includeFiles,
                                                           bool includeTemp) {
    if (fileName.empty()) return std::nullopt;
    if (includeTemp)
        if (const ChannelAnimation* preview = GetTempChannelAnimation(fileName)) return preview->onlineInfo;
    if (includeFiles)
        if (const ChannelAnimation* installed = GetLoadedChannelAnimation(fileName))
            return installed->onlineInfo;
    return PackageFiles::ReadOnlineInfo(fileName);
}

// --- Channels ---

Channel* ChannelController::CreateNewChannel(std::shared_ptr<AppInfo> appInfo,
                                             ChannelAnimation* iconAnimation,
                                             ChannelAnimation* bannerAnimation, int grid, int x, int y) {
    // The names are set first because ResolveAnimations works from them, and the id comes before
    // Save because the file name contains it. A null animation leaves that name empty.
    if (!Instance("CreateNewChannel")) return nullptr;
    auto channel = std::make_unique<Channel>(std::move(appInfo));
    channel->gridNumber = grid;
    channel->xPosition = x;
    channel->yPosition = y;
    if (iconAnimation) channel->SetIconAnimation(iconAnimation->GetImportedFileName());
    if (bannerAnimation) channel->SetBannerAnimation(bannerAnimation->GetImportedFileName());
    // The lookup knows only the two animations passed in, so linking them neither searches the
    // cache nor reads a package.
    channel->ResolveAnimations([iconAnimation,
                                bannerAnimation](const std::string& name) -> ChannelAnimation* {
        if (iconAnimation && name == iconAnimation->GetImportedFileName()) return iconAnimation;
        return bannerAnimation && name == bannerAnimation->GetImportedFileName() ? bannerAnimation : nullptr;
    });
    channel->CreateID();
    // A failed save is logged and the channel is placed all the same.
    if (!channel->Save()) engine::Log::Error("Could not save the new channel of " + channel->info->name);
    return SetupChannel(std::move(channel));
}

// Searches in reading order from the given cell, which is itself included, to the end of the last
// page, without starting over. The open channel is skipped, so its own cell can serve as the
// start.
Channel* ChannelController::FindNextChannel(int initialGrid, int channelX, int channelY) {
    const int lastGrid = AppController::GetNumberOfGrids() - 1;
    const int maxY = GetMaxChannelY();
    const Channel* open = CurrentChannel();
    for (int grid = initialGrid; grid <= lastGrid; ++grid) {
        const bool firstGrid = grid == initialGrid;
        // Only the starting page begins below the top, and only its first row begins at channelX.
        // From x=1, y=2 the next cells are x=0, y=3 and x=1, y=3, then x=0, y=0 of the following
        // page, if rows end at 3.
        for (int y = firstGrid ? channelY : 0; y <= maxY; ++y) {
            const bool firstRow = firstGrid && y == channelY;
            for (int x = firstRow ? channelX : 0; x <= GetMaxChannelX(); ++x) {
                Channel* found = FindChannel(grid, x, y);
                if (found && found != open) return found;
            }
        }
    }
    return nullptr;
}

// The mirror of FindNextChannel: from x=0, y=1 it goes on to x=1, y=0 and x=0, y=0, then to the
// last cell of the page before. It ends at page 0.
Channel* ChannelController::FindPreviousChannel(int initialGrid, int channelX, int channelY) {
    const int maxY = GetMaxChannelY();
    const Channel* open = CurrentChannel();
    for (int grid = initialGrid; grid >= 0; --grid) {
        const bool firstGrid = grid == initialGrid;
        for (int y = firstGrid ? channelY : maxY; y >= 0; --y) {
            const bool firstRow = firstGrid && y == channelY;
            for (int x = firstRow ? channelX : GetMaxChannelX(); x >= 0; --x) {
                Channel* found = FindChannel(grid, x, y);
                if (found && found != open) return found;
            }
        }
    }
    return nullptr;
}

// Compares addresses without reading the channel, so a pointer kept from before a deletion can be
// checked here. Null is never placed.
bool ChannelController::IsPlaced(const Channel* channel) {
    const auto& placed = LoadedChannels();
    return channel && std::any_of(placed.begin(), placed.end(),
                                  [channel](const auto& own) { return own.get() == channel; });
}

// --- The open channel ---

void ChannelController::OpenChannel(AppHandler& appHandler) {
    // The view keeps track of the open channel; this and the three methods below do nothing more
    // than reach it through the instance.
    if (ChannelController* self = Instance("OpenChannel")) self->view_.Open(appHandler.GetChannel());
}

void ChannelController::CloseChannel() {
    if (ChannelController* self = Instance("CloseChannel")) self->view_.Close();
}

void ChannelController::StartChannel() {
    if (ChannelController* self = Instance("StartChannel")) self->view_.Start();
}

void ChannelController::ChangeChannel(bool higher) {
    if (ChannelController* self = Instance("ChangeChannel")) self->view_.Change(higher);
}

}  // namespace quilby
