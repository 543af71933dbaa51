#include "channels/ChannelController.h"

#include <algorithm>
#include <map>

#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/CultureOrder.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTweens.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

constexpr const char* kTempPrefix = "temp_";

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

}  // namespace

struct ChannelController::State {
    std::map<CHANNELTYPE, AnimationList> loadedAnimationsList;
    AnimationList tempAnimations;
    std::vector<std::unique_ptr<Channel>> loadedChannels;
    Channel* currentChannel = nullptr;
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
}

void ChannelController::OnDestroy() {
    if (!SingleInstance<ChannelController>::Release(this)) return;
    state_->loadedChannels.clear();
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

}  // namespace quilby
