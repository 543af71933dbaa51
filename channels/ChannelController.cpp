#include "channels/ChannelController.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "animations/AnimationController.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/DateTime.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/CultureOrder.h"
#include "channels/SaveManager.h"
#include "channels/ZipReader.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "launcher/AndroidLinker.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTempPrefix = "temp_";
constexpr const char* kAnimationEntry = "animation.json";
constexpr const char* kOnlineInfoEntry = "onlineinfo.json";
constexpr const char* kPackageExtension = ".zip";

const ChannelController::AnimationList kNoAnimations;
const std::vector<std::unique_ptr<Channel>> kNoChannels;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string WithoutTempPrefixes(std::string name) {
    for (auto at = name.find(kTempPrefix); at != std::string::npos; at = name.find(kTempPrefix))
        name.erase(at, std::char_traits<char>::length(kTempPrefix));
    return name;
}

CHANNELTYPE TypeOfPackage(std::string_view fileName) {
    return StartsWith(fileName, "icon_") ? CHANNELTYPE::ICON : CHANNELTYPE::BANNER;
}

std::string KindPrefix(CHANNELTYPE type) {
    return type == CHANNELTYPE::ICON ? "icon_" : "banner_";
}

// Where a package of that name lies: a "temp_" one among the downloads, any other in its kind's folder.
fs::path PackagePath(const std::string& fileName) {
    if (StartsWith(fileName, kTempPrefix)) return SaveManager::TEMP_ANIMATIONS / fileName;
    return SaveManager::GetFolderForPackage(fileName) / fileName;
}

bool FileExists(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The package file names of a folder, sorted so that every listing gives the same order.
std::vector<std::string> PackagesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == kPackageExtension && FileExists(it->path()))
            names.push_back(it->path().filename().string());
    }
    if (error)
        engine::Log::Warning("Could not list the packages in " + folder.string() + ": " + error.message());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of one entry, found by name; none when the package or the entry is missing or broken.
std::optional<std::string> ReadPackageEntry(ZipReader& package, const char* entry) {
    const auto index = package.FindBySegment(entry);
    if (!index) return std::nullopt;
    std::string bytes;
    if (!package.Inflate(*index, [&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        }))
        return std::nullopt;
    return bytes;
}

std::string JsonText(const nlohmann::json& document, const char* member) {
    const auto found = document.find(member);
    if (found == document.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

std::optional<AnimationBasicInfo> ReadBasicInfo(const std::string& fileName) {
    const fs::path path = PackagePath(fileName);
    if (!FileExists(path)) return std::nullopt;
    auto package = ZipReader::Open(path, ZipLimits{});
    if (!package) return std::nullopt;
    const auto text = ReadPackageEntry(*package, kAnimationEntry);
    if (!text) return std::nullopt;
    const auto document = nlohmann::json::parse(*text, nullptr, false);
    if (!document.is_object()) {
        engine::Log::Error("The animation package " + path.string() + " holds a broken " + kAnimationEntry);
        return std::nullopt;
    }
    AnimationBasicInfo info;
    info.animationName = JsonText(document, "name");
    info.animationFileName = fileName;
    if (auto edited = ParseDateTime(JsonText(document, "lastEdited"))) info.animationLastEdited = *edited;
    info.isOnline = package->FindBySegment(kOnlineInfoEntry).has_value();
    return info;
}

std::optional<OnlineInfo> ReadOnlineInfo(const std::string& fileName) {
    const fs::path path = PackagePath(fileName);
    if (!FileExists(path)) return std::nullopt;
    auto package = ZipReader::Open(path, ZipLimits{});
    const auto text = package ? ReadPackageEntry(*package, kOnlineInfoEntry) : std::nullopt;
    return text ? DeserializeOnlineInfo(*text) : std::nullopt;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Across file systems the bytes are written beside the destination and renamed over it, so that a
// failure still leaves the old file whole.
bool CopyOver(const fs::path& from, const fs::path& to) {
    const auto bytes = ReadWholeFile(from);
    if (!bytes || !engine::AtomicFile::Write(to, *bytes)) {
        engine::Log::Error("Could not copy " + from.string() + " to " + to.string());
        return false;
    }
    std::error_code error;
    fs::remove(from, error);
    if (error) engine::Log::Warning("Could not remove " + from.string() + ": " + error.message());
    return true;
}

// A rename replaces the destination in one step: there is no moment without a package in place.
bool MovePackage(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    if (error == std::errc::cross_device_link) return CopyOver(from, to);
    engine::Log::Error("Could not move " + from.string() + " to " + to.string() + ": " + error.message());
    return false;
}

engine::RectTransform* TileRect(const Channel* channel) {
    const AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    return tile ? engine::RectTransform::Of(tile->GetNode()) : nullptr;
}

void SetTileWidth(const Channel* channel, float scale) {
    if (engine::RectTransform* rect = TileRect(channel)) {
        const glm::vec3 current = rect->LocalScale();
        rect->SetLocalScale({scale, current.y, current.z});
    }
}

glm::vec2 TileCentre(const Channel* channel) {
    const AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    return tile ? tile->GetCenter() : glm::vec2(0);
}

void PlayEffect(AudioController::Clip AudioLibrary::*clip) {
    if (AudioLibrary* library = AudioLibrary::_instance) AudioController::PlaySoundEffect(library->*clip);
}

}  // namespace

struct ChannelController::State {
    std::map<CHANNELTYPE, AnimationList> loadedAnimationsList;
    AnimationList tempAnimations;
    // Dropped from the cache but still shown by channels; the look-ups never find them.
    AnimationList retiredAnimations;
    std::vector<std::unique_ptr<Channel>> loadedChannels;
    Channel* currentChannel = nullptr;
    // The channel view's running tweens: the zoom in or out of the banner area, the tile and the fades.
    std::vector<std::shared_ptr<engine::Tween>> viewTweens;
};

ChannelController::ChannelController() : state_(std::make_unique<State>()) {}

ChannelController::ChannelController(const ChannelController& other)
    : ComponentOf(other), state_(std::make_unique<State>()) {}

ChannelController::~ChannelController() {
    // Channels first: they leave the linked lists of the animations dropped after them.
    state_->loadedChannels.clear();
}

ChannelController* ChannelController::Instance(const char* operation) {
    return SingleInstance<ChannelController>::Require(operation);
}

void ChannelController::Awake() {
    if (!SingleInstance<ChannelController>::Claim(this)) return;
    state_->loadedAnimationsList[CHANNELTYPE::ICON];
    state_->loadedAnimationsList[CHANNELTYPE::BANNER];
    if (engine::RectTransform* objects = channelObjects_.Get()) objects->SetLocalScale(defaultChannelScale_);
    if (engine::Node* view = channelView_.Get()) view->SetActive(false);
    WireNavigation();
    WireButtons();
}

void ChannelController::OnDestroy() {
    if (!SingleInstance<ChannelController>::Release(this)) return;
    FinishViewTweens();
    ArrowController::navigation.isChannelOpen = nullptr;
    ArrowController::navigation.changeChannel = nullptr;
    state_->currentChannel = nullptr;
    state_->loadedChannels.clear();
}

void ChannelController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("channelView")) channelView_ = reader.NodeRef("channelView");
    if (reader.Has("channelObjects"))
        channelObjects_ = reader.ComponentRef<engine::RectTransform>("channelObjects");
    if (reader.Has("blackBlackground"))
        blackBlackground_ = reader.ComponentRef<engine::Graphic>("blackBlackground");
    if (reader.Has("canvasGroup")) canvasGroup_ = reader.ComponentRef<engine::CanvasGroup>("canvasGroup");
    if (reader.Has("channelLeftArrow"))
        channelLeftArrow_ = reader.ComponentRef<ArrowController>("channelLeftArrow");
    if (reader.Has("channelRightArrow"))
        channelRightArrow_ = reader.ComponentRef<ArrowController>("channelRightArrow");
    if (reader.Has("startButton")) startButton_ = reader.ComponentRef<engine::Button>("startButton");
    if (reader.Has("backButton")) backButton_ = reader.ComponentRef<engine::Button>("backButton");
    changeBorderColor_ = reader.Bool("changeBorderColor", changeBorderColor_);
}

void ChannelController::RemapReferences(const engine::CloneMap& map) {
    channelView_ = map.Remap(channelView_);
    channelObjects_ = map.Remap(channelObjects_);
    blackBlackground_ = map.Remap(blackBlackground_);
    canvasGroup_ = map.Remap(canvasGroup_);
    channelLeftArrow_ = map.Remap(channelLeftArrow_);
    channelRightArrow_ = map.Remap(channelRightArrow_);
    startButton_ = map.Remap(startButton_);
    backButton_ = map.Remap(backButton_);
}

// The channel arrows change the channel while one is open; the grid answers for the page arrows.
void ChannelController::WireNavigation() {
    ArrowController::navigation.isChannelOpen = [] { return CurrentChannel() != nullptr; };
    ArrowController::navigation.changeChannel = [](bool forward) { ChangeChannel(forward); };
}

void ChannelController::WireButtons() {
    if (engine::Button* start = startButton_.Get()) start->onClick.AddListener([] { StartChannel(); });
    if (engine::Button* back = backButton_.Get()) back->onClick.AddListener([] { CloseChannel(); });
}

ChannelController::AnimationList& ChannelController::ListFor(const std::string& fileName) {
    return _instance->state_->loadedAnimationsList[TypeOfPackage(fileName)];
}

const ChannelController::AnimationList& ChannelController::LoadedAnimations(CHANNELTYPE type) {
    if (!_instance) return kNoAnimations;
    return _instance->state_->loadedAnimationsList[type];
}

const ChannelController::AnimationList& ChannelController::TempAnimations() {
    return _instance ? _instance->state_->tempAnimations : kNoAnimations;
}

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

ChannelAnimation* ChannelController::GetLoadedChannelAnimation(const std::string& fileName) {
    if (!_instance) return nullptr;
    return GetAnimationInList(ListFor(fileName), fileName, false);
}

ChannelAnimation* ChannelController::GetTempChannelAnimation(const std::string& fileName) {
    if (!_instance) return nullptr;
    return GetAnimationInList(_instance->state_->tempAnimations, fileName, true);
}

ChannelAnimation* ChannelController::GetAnimationInList(const AnimationList& list,
                                                        const std::string& fileName, bool isTemp) {
    const std::string plainName = isTemp ? WithoutTempPrefixes(fileName) : std::string();
    for (const auto& animation : list) {
        const std::string name = animation->GetImportedFileName();
        if (name == fileName || (isTemp && WithoutTempPrefixes(name) == plainName)) return animation.get();
    }
    return nullptr;
}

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
    ChannelAnimation* added = animation.get();
    if (animation->isTemp) {
        self->state_->tempAnimations.push_back(std::move(animation));
        return added;
    }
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

Channel* ChannelController::FindChannel(int grid, int channelX, int channelY) {
    for (const auto& channel : LoadedChannels()) {
        if (channel->gridNumber == grid && channel->xPosition == channelX && channel->yPosition == channelY)
            return channel.get();
    }
    return nullptr;
}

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
    AppController::InsertChannel(*placed);
    return placed;
}

void ChannelController::DeleteChannel(Channel& channel) {
    ChannelController* self = Instance("DeleteChannel");
    if (!self) return;
    channel.UnlinkAnimations();
    SaveManager::DeleteChannel(channel);
    if (self->state_->currentChannel == &channel) self->state_->currentChannel = nullptr;
    std::erase_if(self->state_->loadedChannels,
                  [&channel](const auto& own) { return own.get() == &channel; });
    self->ReleaseUnshownRetired();
}

// Adding the channel itself is the settings' work: their app selection takes the cell from here.
void ChannelController::OnHoldEmptyChannel(int gridNumber, int x, int y) {
    if (AppController::IsTransitioning() || PopupController::IsPopupOpen()) return;
    engine::Log::Info("Asked to add a channel at Grid=" + std::to_string(gridNumber) +
                      ", X=" + std::to_string(x) + ", Y=" + std::to_string(y));
    PopupController::ShowPopup(
        "popup.addchannel", [] { PopupController::ClosePopup(); }, [] { PopupController::ClosePopup(); });
}

int ChannelController::GetMaxChannelY() {
    return AppController::maxAppsPerScreen() / 2 - 1;
}

void ChannelController::CoverChannels() {
    FadeCovers(kCoverAlpha);
}

void ChannelController::UncoverChannels() {
    FadeCovers(0);
}

void ChannelController::FadeCovers(float alpha) {
    for (const auto& channel : LoadedChannels()) {
        AppHandler* tile = channel->appHandler.Get();
        if (engine::Image* cover = tile ? tile->Cover() : nullptr)
            engine::RectTweens::Fade(cover, alpha, kCoverSeconds);
    }
}

void ChannelController::RefreshIconAnimations() {
    for (const auto& channel : LoadedChannels())
        if (ChannelAnimation* icon = channel->IconAnimationLink()) icon->Stop();
}

Channel* ChannelController::CurrentChannel() {
    return _instance ? _instance->state_->currentChannel : nullptr;
}

// --- The cache's upkeep ---

std::unique_ptr<ChannelAnimation> ChannelController::TakeFromCache(ChannelAnimation* animation) {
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

void ChannelController::DeleteChannelAnimation(ChannelAnimation* animation, bool deleteFile) {
    ChannelController* self = Instance("DeleteChannelAnimation");
    if (!animation || !self) return;
    std::unique_ptr<ChannelAnimation> taken = TakeFromCache(animation);
    if (!taken) {
        engine::Log::Warning("ChannelController.DeleteChannelAnimation: the animation is not cached");
        return;
    }
    if (deleteFile) {
        SaveManager::DeleteChannelAnimationFile(*taken);
        // The channels forget it, a lifted one too; their files keep its name until they are saved again.
        for (const auto& channel : LoadedChannels()) {
            if (channel->IconAnimationLink() == taken.get()) channel->SetIconAnimation(std::nullopt);
            if (channel->BannerAnimationLink() == taken.get()) channel->SetBannerAnimation(std::nullopt);
        }
        taken->linkedChannels.clear();
    }
    self->Retire(std::move(taken));
}

void ChannelController::RefreshAnimation(const std::string& fileName, bool isTemp) {
    ChannelController* self = Instance("RefreshAnimation");
    if (!self) return;
    ChannelAnimation* current =
        isTemp ? GetTempChannelAnimation(fileName) : GetLoadedChannelAnimation(fileName);
    if (!current) return;
    // The old copy stays alive while its channels are moved, so that their identities can be read; the
    // channels that do not move keep showing it.
    std::unique_ptr<ChannelAnimation> old = TakeFromCache(current);
    ChannelAnimation* fresh = LoadChannelAnimation(fileName, isTemp);
    if (fresh && !fresh->isTemp) MoveChannelsToNewCopy(*fresh);
    self->Retire(std::move(old));
}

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
    if (!fresh.onlineInfo) return;
    const bool isIcon = fresh.type == CHANNELTYPE::ICON;
    for (const auto& channel : LoadedChannels()) {
        const ChannelAnimation* shown =
            isIcon ? channel->IconAnimationLink() : channel->BannerAnimationLink();
        if (!shown || !shown->onlineInfo || shown->onlineInfo->animationId != fresh.onlineInfo->animationId)
            continue;
        ChannelAnimation* other = isIcon ? channel->BannerAnimationLink() : channel->IconAnimationLink();
        if (isIcon)
            channel->SetIconAnimation(fresh.GetImportedFileName());
        else
            channel->SetBannerAnimation(fresh.GetImportedFileName());
        channel->ResolveAnimations([&fresh, other](const std::string& name) -> ChannelAnimation* {
            if (name == fresh.GetImportedFileName()) return &fresh;
            if (other && name == other->GetImportedFileName()) return other;
            return GetLoadedChannelAnimation(name);
        });
    }
}

void ChannelController::ImportTempChannelAnimation(const std::string& animationId, CHANNELTYPE type) {
    ImportTempChannelAnimation(SaveManager::TEMP_ANIMATIONS /
                               (kTempPrefix + KindPrefix(type) + animationId + kPackageExtension));
}

void ChannelController::ImportTempChannelAnimation(const fs::path& path) {
    ChannelController* self = Instance("ImportTempChannelAnimation");
    if (!self || !FileExists(path)) return;
    const std::string tempName = path.filename().string();
    ChannelAnimation* preview = GetTempChannelAnimation(tempName);
    if (!preview) return;
    const std::string installedName = WithoutTempPrefixes(tempName);
    const fs::path destination = SaveManager::GetSaveFolder(preview->type) / installedName;
    const bool replaces = FileExists(destination);
    if (!MovePackage(path, destination)) return;
    std::unique_ptr<ChannelAnimation> kept = TakeFromCache(preview);
    if (StartsWith(kept->importedFileName, kTempPrefix))
        kept->importedFileName.erase(0, std::char_traits<char>::length(kTempPrefix));
    kept->isTemp = false;
    if (replaces) {
        // The installed copy's channels move to the package just put in its place.
        RefreshAnimation(installedName, false);
        self->Retire(std::move(kept));
        return;
    }
    self->state_->loadedAnimationsList[kept->type].push_back(std::move(kept));
}

const ChannelController::AnimationList& ChannelController::GetAllChannelAnimations(CHANNELTYPE type) {
    SaveManager::LoadAllChannelAnimations(type);
    return LoadedAnimations(type);
}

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

std::vector<AnimationBasicInfo> ChannelController::GetAllChannelInfo(CHANNELTYPE type) {
    std::vector<AnimationBasicInfo> infos;
    for (const std::string& name : PackagesIn(SaveManager::GetSaveFolder(type)))
        if (auto info = GetAnimationBasicInfo(name)) infos.push_back(std::move(*info));
    return infos;
}

std::optional<AnimationBasicInfo> ChannelController::GetAnimationBasicInfo(const std::string& fileName) {
    if (fileName.empty()) return std::nullopt;
    if (const ChannelAnimation* cached = GetLoadedChannelAnimation(fileName)) return cached->GetBasicInfo();
    return ReadBasicInfo(fileName);
}

std::vector<OnlineInfo> ChannelController::GetAllOnlineInfos() {
    std::vector<OnlineInfo> infos;
    for (CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        for (const std::string& name : PackagesIn(SaveManager::GetSaveFolder(type)))
            if (auto info = GetOnlineInfo(name, true, false)) infos.push_back(std::move(*info));
    }
    return infos;
}

std::optional<OnlineInfo> ChannelController::GetOnlineInfo(const std::string& fileName, bool includeFiles,
                                                           bool includeTemp) {
    if (fileName.empty()) return std::nullopt;
    if (includeTemp)
        if (const ChannelAnimation* preview = GetTempChannelAnimation(fileName)) return preview->onlineInfo;
    if (includeFiles)
        if (const ChannelAnimation* installed = GetLoadedChannelAnimation(fileName))
            return installed->onlineInfo;
    return ReadOnlineInfo(fileName);
}

// --- Channels ---

Channel* ChannelController::CreateNewChannel(std::shared_ptr<AppInfo> appInfo,
                                             ChannelAnimation* iconAnimation,
                                             ChannelAnimation* bannerAnimation, int grid, int x, int y) {
    if (!Instance("CreateNewChannel")) return nullptr;
    auto channel = std::make_unique<Channel>(std::move(appInfo));
    channel->gridNumber = grid;
    channel->xPosition = x;
    channel->yPosition = y;
    if (iconAnimation) channel->SetIconAnimation(iconAnimation->GetImportedFileName());
    if (bannerAnimation) channel->SetBannerAnimation(bannerAnimation->GetImportedFileName());
    channel->ResolveAnimations([iconAnimation,
                                bannerAnimation](const std::string& name) -> ChannelAnimation* {
        if (iconAnimation && name == iconAnimation->GetImportedFileName()) return iconAnimation;
        return bannerAnimation && name == bannerAnimation->GetImportedFileName() ? bannerAnimation : nullptr;
    });
    channel->CreateID();
    if (!channel->Save()) engine::Log::Error("Could not save the new channel of " + channel->info->name);
    return SetupChannel(std::move(channel));
}

Channel* ChannelController::FindNextChannel(int initialGrid, int channelX, int channelY) {
    const int lastGrid = AppController::GetNumberOfGrids() - 1;
    const int maxY = GetMaxChannelY();
    const Channel* open = CurrentChannel();
    for (int grid = initialGrid; grid <= lastGrid; ++grid) {
        const bool firstGrid = grid == initialGrid;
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

bool ChannelController::IsPlaced(const Channel* channel) {
    const auto& placed = LoadedChannels();
    return channel && std::any_of(placed.begin(), placed.end(),
                                  [channel](const auto& own) { return own.get() == channel; });
}

// --- The open channel ---

bool ChannelController::RefusesChannelAction() {
    return AppController::IsBusy() || PopupController::IsPopupOpen();
}

void ChannelController::OpenChannel(AppHandler& appHandler) {
    ChannelController* self = Instance("OpenChannel");
    Channel* channel = appHandler.GetChannel();
    if (!self || !IsPlaced(channel) || CurrentChannel() || RefusesChannelAction()) return;
    if (engine::Prefs::GetInt(kOpenDirectlyKey, 0) > 0) {
        PlayEffect(&AudioLibrary::CLICK_CHANNEL);
        AndroidLinker::LaunchApp(*channel->info);
        return;
    }
    AppController::SetTransitioning(true);
    self->state_->currentChannel = channel;
    self->StartRoutine(self->OpenChannelRoutine(channel));
}

engine::Routine ChannelController::OpenChannelRoutine(Channel* channel) {
    AppController::HideArrows();
    const engine::Ref<ChannelAnimation> banner = channel->BannerAnimationLink();
    AnimationController::ChangeCurrentAnimation(banner.Get());
    FinishViewTweens();
    if (engine::Node* view = channelView_.Get()) view->SetActive(true);
    PlaceChannelObjects(TileCentre(channel));
    AudioController::MuteBackgroundAudio(false);
    StartRoutine(PlayOpenSoundsRoutine());
    co_await engine::WaitForSeconds(kOpenDelay);
    // The channel may have been deleted meanwhile: the opening then turns back to the grid.
    if (!IsPlaced(channel)) {
        co_await CloseChannelRoutine(kCloseSeconds, false);
        co_return;
    }

    CameraController::ZoomIn(glm::vec3(TileCentre(channel), 0), kZoomSeconds);
    if (engine::RectTransform* objects = channelObjects_.Get())
        KeepTween(engine::RectTweens::Scale(objects, kOpenChannelScale, kZoomSeconds), true);
    if (engine::RectTransform* tile = TileRect(channel)) {
        const glm::vec3 scale = tile->LocalScale();
        KeepTween(engine::RectTweens::Scale(tile, {kOpenTileWidth, scale.y, scale.z}, kZoomSeconds), true);
    }
    if (engine::Graphic* black = blackBlackground_.Get())
        KeepTween(engine::RectTweens::Fade(black, 1, kZoomSeconds), true);
    if (engine::CanvasGroup* group = canvasGroup_.Get())
        KeepTween(engine::RectTweens::Fade(group, 1, kZoomSeconds), true);
    AnimationController::FreezeChannelTimer();
    AnimationController::ResetChannelTimer();
    if (ChannelAnimation* shown = banner.Get()) shown->Stop();
    co_await engine::WaitForSeconds(kOpenSettleSeconds);

    AnimationController::UnfreezeChannelTimer();
    if (!IsPlaced(channel)) {
        co_await CloseChannelRoutine(kCloseSeconds, false);
        co_return;
    }
    if (ChannelAnimation* shown = channel->BannerAnimationLink()) shown->PlayAudio();
    ShowChannelArrows();
    AppController::SetTransitioning(false);
}

engine::Routine ChannelController::PlayOpenSoundsRoutine() {
    PlayEffect(&AudioLibrary::CLICK_CHANNEL);
    co_await engine::WaitForSeconds(kOpenSoundDelay);
    PlayEffect(&AudioLibrary::OPEN_CHANNEL);
}

void ChannelController::CloseChannel() {
    ChannelController* self = Instance("CloseChannel");
    if (!self || !CurrentChannel() || AppController::IsTransitioning()) return;
    AppController::SetTransitioning(true);
    self->StartRoutine(self->CloseChannelRoutine(kCloseSeconds, true));
}

engine::Routine ChannelController::CloseChannelRoutine(float duration, bool leaveSound) {
    Channel* channel = state_->currentChannel;
    FinishViewTweens();
    HideChannelArrows();
    CameraController::ZoomOut(duration);
    if (leaveSound) PlayEffect(&AudioLibrary::LEAVE_CHANNEL);
    AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    if (engine::Graphic* border = tile && changeBorderColor_ ? tile->Border() : nullptr)
        KeepTween(engine::RectTweens::Color(border, glm::vec4(1), duration), false);
    if (engine::RectTransform* objects = channelObjects_.Get())
        KeepTween(engine::RectTweens::Scale(objects, defaultChannelScale_, duration), false);
    if (engine::RectTransform* rect = TileRect(channel)) {
        const glm::vec3 scale = rect->LocalScale();
        KeepTween(engine::RectTweens::Scale(rect, {1, scale.y, scale.z}, duration), false);
    }
    if (engine::Graphic* black = blackBlackground_.Get())
        KeepTween(engine::RectTweens::Fade(black, 0, duration), false);
    if (engine::CanvasGroup* group = canvasGroup_.Get())
        KeepTween(engine::RectTweens::Fade(group, 0, duration), false);
    AudioController::StopMainAudio();
    AudioController::UnmuteBackgroundAudio();
    co_await engine::WaitForSeconds(duration);

    if (engine::Node* view = channelView_.Get()) view->SetActive(false);
    state_->currentChannel = nullptr;
    AnimationController::ChangeCurrentAnimation(nullptr);
    AppController::ShowArrows();
    AppController::SetTransitioning(false);
}

void ChannelController::StartChannel() {
    ChannelController* self = Instance("StartChannel");
    if (!self || !CurrentChannel() || AppController::IsTransitioning()) return;
    AppController::SetTransitioning(true);
    self->StartRoutine(self->StartChannelRoutine());
}

engine::Routine ChannelController::StartChannelRoutine() {
    Channel* channel = state_->currentChannel;
    FadeController::FadeIn(kStartFadeSeconds);
    co_await engine::WaitForSeconds(kStartCoveredSeconds);
    co_await CloseChannelRoutine(kStartCloseSeconds, false);
    // Closing gave the grid back; the launch still belongs to this transition.
    AppController::SetTransitioning(true);
    co_await engine::WaitForSeconds(kStartLaunchDelay);
    if (IsPlaced(channel))
        AndroidLinker::LaunchApp(*channel);
    else
        engine::Log::Warning(
            "ChannelController.StartChannel: the channel was removed before its app started");
    co_await engine::WaitForSeconds(kStartClearDelay);
    FadeController::FadeOut(kStartClearSeconds);
    AppController::SetTransitioning(false);
}

void ChannelController::ChangeChannel(bool higher) {
    ChannelController* self = Instance("ChangeChannel");
    Channel* open = CurrentChannel();
    if (!self || !open || AppController::IsTransitioning()) return;
    const int maxY = GetMaxChannelY();
    Channel* target = higher ? FindNextChannel(open->gridNumber, open->xPosition, open->yPosition)
                             : FindPreviousChannel(open->gridNumber, open->xPosition, open->yPosition);
    if (!target)
        target = higher ? FindNextChannel(0, 0, 0)
                        : FindPreviousChannel(AppController::GetNumberOfGrids() - 1, GetMaxChannelX(), maxY);
    if (!target) return;

    self->FinishViewTweens();
    SetTileWidth(open, 1);
    self->state_->currentChannel = target;
    SetTileWidth(target, kOpenTileWidth);
    AnimationController::ChangeCurrentAnimation(target->BannerAnimationLink());
    AppController::ChangeGrid(target->gridNumber, false, 0);
    // The page arrows stay away while the channel covers the grid.
    AppController::HideArrows();
    const glm::vec2 centre = TileCentre(target);
    self->PlaceChannelObjects(centre);
    CameraController::JumpTo({centre, kChangedCameraDepth});
    AnimationController::RestartChannelAnimation(true);
}

// The banner area sits on the tile, whatever lies between it and the world.
void ChannelController::PlaceChannelObjects(glm::vec2 worldCentre) {
    engine::RectTransform* objects = channelObjects_.Get();
    if (!objects) return;
    const engine::Node* parent = objects->GetNode()->Parent();
    const engine::RectTransform* parentRect = parent ? engine::RectTransform::Of(parent) : nullptr;
    const glm::mat4 toParent = parentRect ? glm::inverse(parentRect->WorldMatrix()) : glm::mat4(1);
    const glm::vec3 local = glm::vec3(toParent * glm::vec4(worldCentre, 0, 1));
    objects->SetLocalPosition({local.x, local.y, objects->LocalPosition().z});
}

void ChannelController::KeepTween(std::shared_ptr<engine::Tween> tween, bool inQuad) {
    if (!tween) return;
    if (inQuad) tween->SetEase(engine::Ease::InQuad);
    std::erase_if(state_->viewTweens, [](const auto& kept) { return !kept->IsActive(); });
    state_->viewTweens.push_back(std::move(tween));
}

void ChannelController::FinishViewTweens() {
    for (const auto& tween : state_->viewTweens)
        if (tween->IsActive()) tween->Kill(true);
    state_->viewTweens.clear();
}

void ChannelController::ShowChannelArrows() {
    if (ArrowController* left = channelLeftArrow_.Get()) left->Show();
    if (ArrowController* right = channelRightArrow_.Get()) right->Show();
}

void ChannelController::HideChannelArrows() {
    if (ArrowController* left = channelLeftArrow_.Get()) left->Hide();
    if (ArrowController* right = channelRightArrow_.Get()) right->Hide();
}

}  // namespace quilby
