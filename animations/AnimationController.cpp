/*
 * Runs the two clocks that animation documents play by and finds or builds the nodes their layers
 * appear on. Each frame Update installs finished media, advances the running clocks, then steps
 * the current channel's document and the icons of nearby pages. A layer being summoned calls
 * GetOrAddParents for its containers and then MakeDisplayObject for each of them. The static calls
 * work on one claimed instance; without it, actions return early and getters give a neutral value.
 */
#include "animations/AnimationController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/DocumentMedia.h"
#include "animations/PreviewController.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/media/TextureCache.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

const std::vector<engine::Node*> kNoNodes;

// The whole name has to be a number: "12" and "-100" are layers, while "3a" and an empty name are
// not.
std::optional<int> LayerNumberOf(std::string_view name) {
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return number;
}

// "layouts/playback.json#LayerContainer": the kept template of that file.
const engine::Node* TemplateNamed(const std::string& reference) {
    // Splits at the first '#': the file comes before it and the template's name after.
    const std::size_t hash = reference.find('#');
    if (hash == std::string::npos) {
        engine::Log::Error("The playback template \"" + reference + "\" should read file#name");
        return nullptr;
    }
    return engine::Layouts::Template(std::string_view(reference).substr(0, hash),
                                     std::string_view(reference).substr(hash + 1));
}

}  // namespace

AnimationController* AnimationController::Instance(const char* operation) {
    return SingleInstance<AnimationController>::Require(operation);
}

void AnimationController::Awake() {
    // Only the instance that wins the claim sets the cache budget. The shift turns megabytes into
    // bytes: 64 becomes 67108864.
    if (SingleInstance<AnimationController>::Claim(this))
        engine::TextureCache::SetBudget(static_cast<std::size_t>(textureCacheMegabytes_) << 20);
}

void AnimationController::OnDestroy() {
    SingleInstance<AnimationController>::Release(this);
}

void AnimationController::ReadProperties(const engine::PropertyReader& reader) {
    // A property that is absent leaves the member as it was, here and below.
    if (reader.Has("channelParent")) channelParent_ = reader.NodeRef("channelParent");
    if (reader.Has("channelDecoy")) channelDecoy_ = reader.NodeRef("channelDecoy");
    if (reader.Has("iconDecoy")) iconDecoy_ = reader.NodeRef("iconDecoy");
    if (reader.Has("timer")) timer_ = reader.ComponentRef<engine::Text>("timer");
    layerTemplate_ = reader.String("layerTemplate", layerTemplate_);
    // Clamped to 0 because Awake casts it to an unsigned size, where a negative number would
    // become a huge budget.
    textureCacheMegabytes_ = std::max(0, reader.Int("textureCacheMegabytes", textureCacheMegabytes_));
    imageTemplate_ = reader.String("imageTemplate", imageTemplate_);
    if (reader.Has("iconDefaultTexture")) iconDefaultTexture_ = reader.TextureAsset("iconDefaultTexture");
    if (reader.Has("videoDefaultTexture")) videoDefaultTexture_ = reader.TextureAsset("videoDefaultTexture");
    if (reader.Has("missingDefaultTexture"))
        missingDefaultTexture_ = reader.TextureAsset("missingDefaultTexture");
}

void AnimationController::RemapReferences(const engine::CloneMap& map) {
    channelParent_ = map.Remap(channelParent_);
    channelDecoy_ = map.Remap(channelDecoy_);
    iconDecoy_ = map.Remap(iconDecoy_);
    timer_ = map.Remap(timer_);
}

void AnimationController::Update() {
    // Comes before the pause check, so media that finishes decoding during a pause is still
    // installed.
    DocumentMedia::InstallFinished();
    if (paused_) return;
    // One delta serves both clocks, so they advance by the same amount in a frame.
    const double delta = engine::Time::deltaTime();
    if (shouldTimeGlobal_) globalTimer_ += delta;
    if (shouldTimeChannel_) channelTimer_ += delta;
    ShowTimer();
    if (ChannelAnimation* current = currentChannelAnimation_.Get()) current->Update();
    // While the global clock is stopped, icon documents are not stepped from here.
    if (shouldTimeGlobal_) StepIcons();
}

// A document shown on several tiles is stepped once: its layers move all their display objects together.
// Only the icons of the page on screen (pinned in the texture cache) and of its neighbours are stepped,
// and so decoded, the page on screen first; the icons of pages further away wait as they are.
void AnimationController::StepIcons() {
    auto& icons = scratch_.icons;
    icons.clear();
    const ChannelAnimation* current = currentChannelAnimation_.Get();
    // Page 0 stands in when there is no AppController or its page is negative.
    const int page = std::max(0, AppController::_instance ? AppController::_instance->CurrentGrid() : 0);
    for (int distance = 0; distance <= kDecodedPageDistance; ++distance) {
        for (const auto& channel : ChannelController::LoadedChannels()) {
            // Each round takes the pages at exactly this distance: with page 2 showing, round 0
            // takes page 2 and round 1 takes pages 1 and 3.
            if (std::abs(channel->gridNumber - page) != distance) continue;
            ChannelAnimation* icon = channel->IconAnimationLink();
            // The current document was already stepped by Update, and one linked to several
            // channels would otherwise be listed once for each.
            if (!icon || icon == current || std::find(icons.begin(), icons.end(), icon) != icons.end())
                continue;
            if (distance == 0) icon->Media().PinThisFrame();
            icons.push_back(icon);
        }
    }
    // Stepping waits until the list is complete, so all icons on the page on screen are pinned
    // before the first step can decode anything.
    for (ChannelAnimation* icon : icons) icon->Update();
}

// Cut from the shortest decimal that reads back as the float: 0.29f is 0.2899999... in binary, and
// scaling that by 100 would show "0.28".
std::string AnimationController::FormatTimer(float seconds) {
    if (!std::isfinite(seconds)) return "0.00";
    // Large enough for any finite float in fixed form, which takes about fifty characters at most.
    char digits[64];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed);
    if (error != std::errc()) return "0.00";
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    const bool negative = text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    // Cuts, never rounds: 12.349 gives "34". A missing digit is filled with zeros, so 12.5 ends in
    // "50" and 5 in "00".
    std::string hundredths(point == std::string_view::npos ? "" : text.substr(point + 1, 2));
    hundredths.resize(2, '0');
    // Keeps a minus sign off a shown zero: -0.001 reads "0.00", while -1 still reads "-1.00".
    const bool zero = whole == "0" && hundredths == "00";
    return std::string(negative && !zero ? "-" : "") + std::string(whole) + "." + hundredths;
}

void AnimationController::ShowTimer() {
    engine::Text* timer = timer_.Get();
    if (!timer) return;
    const ChannelAnimation* current = currentChannelAnimation_.Get();
    std::string text = FormatTimer(current ? current->GetTimelineTime() : 0);
    // The text changes a hundred times a second at most; the frames between leave it alone.
    if (text != timer->GetText()) timer->SetText(std::move(text));
}

void AnimationController::ChangeCurrentAnimation(ChannelAnimation* animation) {
    AnimationController* self = Instance("ChangeCurrentAnimation");
    if (!self) return;
    // The old document is stopped before its pointer is replaced; afterwards Update would no
    // longer reach it to take its layers down. Null is accepted and leaves no current document.
    if (ChannelAnimation* current = self->currentChannelAnimation_.Get()) current->Stop();
    self->currentChannelAnimation_ = animation;
}

void AnimationController::RestartChannelAnimation(bool stopCurrentAnim) {
    AnimationController* self = Instance("RestartChannelAnimation");
    if (!self) return;
    ChannelAnimation* current = self->currentChannelAnimation_.Get();
    // With false the layers stay up and only the clock and the audio begin again.
    if (stopCurrentAnim && current) current->Stop();
    self->paused_ = false;
    self->shouldTimeChannel_ = true;
    ResetChannelTimer();
    if (current) current->PlayAudio();
}

// Not a pause: the clock stops and also goes back to 0, so the position is lost.
void AnimationController::FreezeChannelTimer() {
    AnimationController* self = Instance("FreezeChannelTimer");
    if (!self) return;
    self->shouldTimeChannel_ = false;
    ResetChannelTimer();
}

// Starts the clock from 0 and ends a pause, but unlike RestartChannelAnimation it neither stops
// the document nor plays its audio.
void AnimationController::UnfreezeChannelTimer() {
    AnimationController* self = Instance("UnfreezeChannelTimer");
    if (!self) return;
    self->paused_ = false;
    self->shouldTimeChannel_ = true;
    ResetChannelTimer();
}

void AnimationController::ResetChannelTimer() {
    AnimationController* self = Instance("ResetChannelTimer");
    if (!self) return;
    self->channelTimer_ = 0;
    // Written here because Update does not refresh the text while paused.
    if (engine::Text* timer = self->timer_.Get()) timer->SetText(FormatTimer(0));
}

void AnimationController::FreezeGlobalTimer() {
    AnimationController* self = Instance("FreezeGlobalTimer");
    if (!self) return;
    self->shouldTimeGlobal_ = false;
    // Layers treat a negative time as outside their window, whereas 0 would show those that start
    // at 0.
    self->globalTimer_ = -1;
    // Called after the clock has changed, since Update stops stepping icons once the flag is off.
    ChannelController::RefreshIconAnimations();
}

void AnimationController::RestartIconAnimations() {
    AnimationController* self = Instance("RestartIconAnimations");
    if (!self) return;
    // Moves the clock from -1 to a valid time before the icons are refreshed.
    self->globalTimer_ = 0;
    self->shouldTimeGlobal_ = true;
    ChannelController::RefreshIconAnimations();
}

void AnimationController::Pause() {
    AnimationController* self = Instance("Pause");
    if (!self) return;
    // Holds both clocks, as Update returns before advancing them. Only the current document is
    // told to pause.
    self->paused_ = true;
    AudioController::PauseMainAudio();
    if (ChannelAnimation* current = self->currentChannelAnimation_.Get()) current->Pause();
}

void AnimationController::Resume() {
    AnimationController* self = Instance("Resume");
    if (!self) return;
    self->paused_ = false;
    AudioController::ResumeMainAudio();
    if (ChannelAnimation* current = self->currentChannelAnimation_.Get()) current->Resume();
}

bool AnimationController::IsPaused() {
    return _instance && _instance->paused_;
}

bool AnimationController::IsGlobalTimerRunning() {
    return _instance && _instance->shouldTimeGlobal_;
}

ChannelAnimation* AnimationController::CurrentChannelAnimation() {
    return _instance ? _instance->currentChannelAnimation_.Get() : nullptr;
}

double AnimationController::GlobalTimer() {
    // Without an instance this reads -1, the same as a frozen global clock, while ChannelTimer
    // reads 0.
    return _instance ? _instance->globalTimer_ : -1;
}

double AnimationController::ChannelTimer() {
    return _instance ? _instance->channelTimer_ : 0;
}

ChannelAnimation* AnimationController::PreviewStageAnimation() {
    return PreviewController::CurrentAnimation();
}

bool AnimationController::IsOnPreviewStage(const ChannelAnimation& animation) {
    return PreviewStageAnimation() == &animation;
}

std::shared_ptr<engine::Texture> AnimationController::IconDefaultTexture() {
    return _instance ? _instance->iconDefaultTexture_ : nullptr;
}

std::shared_ptr<engine::Texture> AnimationController::VideoDefaultTexture() {
    return _instance ? _instance->videoDefaultTexture_ : nullptr;
}

std::shared_ptr<engine::Texture> AnimationController::MissingDefaultTexture() {
    return _instance ? _instance->missingDefaultTexture_ : nullptr;
}

// Null entries may be collected on the way, for a tile or a parent that is not there; the last
// line removes them all.
void AnimationController::CollectParents(const ChannelAnimation& animation,
                                         std::vector<engine::Node*>& parents) const {
    const bool banner = animation.type == CHANNELTYPE::BANNER;
    // Tested first, so a document on the preview stage appears only there, even when it is linked
    // to channels.
    if (IsOnPreviewStage(animation)) {
        parents.push_back(banner ? channelDecoy_.Get() : iconDecoy_.Get());
    } else if (banner) {
        parents.push_back(channelParent_.Get());
    } else {
        // An icon document gets one parent per linked channel with a tile, which is why a layer
        // can have several display objects.
        for (const Channel* channel : animation.LiveLinkedChannels()) {
            const AppHandler* tile = channel->appHandler.Get();
            parents.push_back(tile ? tile->IconImageHolder() : nullptr);
        }
    }
    std::erase(parents, nullptr);
}

// Relies on the numbered children standing in ascending order, so higher layers come later. With
// "-100", "0" and "5", layer 3 goes in at index 2, before "5". Children whose names are not
// numbers are passed over.
engine::Node* AnimationController::GetOrAddContainer(engine::Node& parent, int layer) const {
    int insertAt = parent.ChildCount();
    for (int index = 0; index < parent.ChildCount(); ++index) {
        engine::Node* child = parent.Child(index);
        const std::optional<int> number = LayerNumberOf(child->Name());
        if (!number) continue;
        // A container already marked destroyed can still be among the children; it is skipped and
        // a new one is made.
        if (*number == layer && !child->IsDestroyed()) return child;
        if (*number > layer) {
            insertAt = index;
            break;
        }
    }
    const engine::Node* containerTemplate = TemplateNamed(layerTemplate_);
    if (!containerTemplate) return nullptr;
    engine::Node* container = engine::Instantiate(*containerTemplate, &parent);
    // The name is the key later searches look for, so renaming a container would lead to a second
    // one for the same layer.
    container->SetName(std::to_string(layer));
    // Moves the new node to the place found above; without this the ascending order would break.
    container->SetSiblingIndex(insertAt);
    return container;
}

// Returns a scratch vector that is cleared and refilled by the next call, so use it at once or
// copy it. Containers that do not exist yet are created along the way.
const std::vector<engine::Node*>& AnimationController::GetOrAddParents(const AnimatedImage& image) {
    AnimationController* self = Instance("GetOrAddParents");
    if (!self || !image.channelAnimation) return kNoNodes;
    auto& parents = self->scratch_.parents;
    auto& containers = self->scratch_.containers;
    parents.clear();
    containers.clear();
    self->CollectParents(*image.channelAnimation, parents);
    for (engine::Node* parent : parents) {
        if (engine::Node* container = self->GetOrAddContainer(*parent, image.layer))
            containers.push_back(container);
    }
    return containers;
}

// Null without an instance, a container or a known template; Summon skips that place and goes on.
engine::Node* AnimationController::MakeDisplayObject(engine::Node* container) {
    AnimationController* self = Instance("MakeDisplayObject");
    if (!self || !container) return nullptr;
    const engine::Node* imageTemplate = TemplateNamed(self->imageTemplate_);
    return imageTemplate ? engine::Instantiate(*imageTemplate, container) : nullptr;
}

}  // namespace quilby
