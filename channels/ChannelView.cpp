/*
 * Takes a placed channel from its tile on the home grid to the full view and back, launches its
 * app, and steps to a neighbouring channel. Opening, closing and starting are coroutines on the
 * host behaviour, while changing happens within one call. They share running_, which holds the
 * host, the open channel and the tweens in progress. The transition flag in AppController is
 * raised before a routine starts and lowered when it ends, and closing, starting and changing
 * refuse while it is up. Starting and an opening that has lost its channel both run the closing
 * routine inside themselves, so the grid is restored in one place.
 */
#include "channels/ChannelView.h"

#include <algorithm>

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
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

namespace quilby {
namespace {

// Null when there is no channel or its tile is gone; callers then skip the tile's part of the
// animation and carry on with the rest.
engine::RectTransform* TileRect(const Channel* channel) {
    const AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    return tile ? engine::RectTransform::Of(tile->GetNode()) : nullptr;
}

// Changes the x scale alone, so whatever height and depth the tile has are kept.
void SetTileWidth(const Channel* channel, float scale) {
    if (engine::RectTransform* rect = TileRect(channel)) {
        const glm::vec3 current = rect->LocalScale();
        rect->SetLocalScale({scale, current.y, current.z});
    }
}

// Gives the world origin when the channel or its tile is missing.
glm::vec2 TileCentre(const Channel* channel) {
    const AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    return tile ? tile->GetCenter() : glm::vec2(0);
}

// Takes a pointer to member, so the clip is looked up in the library that exists at the moment of
// playing. Without a library the effect is skipped.
void PlayEffect(AudioController::Clip AudioLibrary::*clip) {
    if (AudioLibrary* library = AudioLibrary::_instance) AudioController::PlaySoundEffect(library->*clip);
}

}  // namespace

// A key that is absent leaves its reference as it was, and the border option passes its current
// value as the fallback.
void ChannelView::ReadProperties(const engine::PropertyReader& reader) {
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

void ChannelView::RemapReferences(const engine::CloneMap& map) {
    channelView_ = map.Remap(channelView_);
    channelObjects_ = map.Remap(channelObjects_);
    blackBlackground_ = map.Remap(blackBlackground_);
    canvasGroup_ = map.Remap(canvasGroup_);
    channelLeftArrow_ = map.Remap(channelLeftArrow_);
    channelRightArrow_ = map.Remap(channelRightArrow_);
    startButton_ = map.Remap(startButton_);
    backButton_ = map.Remap(backButton_);
}

// The routines are started on this host, so Awake has to run before Open, Close or Start can. The
// objects get the same scale that closing returns them to, and the view stays inactive until a
// channel opens.
void ChannelView::Awake(engine::Behaviour& host) {
    running_.host = &host;
    if (engine::RectTransform* objects = channelObjects_.Get()) objects->SetLocalScale(defaultChannelScale_);
    if (engine::Node* view = channelView_.Get()) view->SetActive(false);
    WireNavigation();
    WireButtons();
}

// The navigation hooks are static and do not go away with the view, so they are emptied here;
// otherwise the arrows would keep calling into the controller.
void ChannelView::OnDestroy() {
    FinishViewTweens();
    ArrowController::navigation.isChannelOpen = nullptr;
    ArrowController::navigation.changeChannel = nullptr;
    running_.currentChannel = nullptr;
}

// The channel arrows change the channel while one is open; the grid answers for the page arrows.
void ChannelView::WireNavigation() {
    ArrowController::navigation.isChannelOpen = [] { return ChannelController::CurrentChannel() != nullptr; };
    ArrowController::navigation.changeChannel = [](bool forward) {
        ChannelController::ChangeChannel(forward);
    };
}

// The listeners capture nothing and go through the controller's static methods, so they hold no
// pointer to this view.
void ChannelView::WireButtons() {
    if (engine::Button* start = startButton_.Get())
        start->onClick.AddListener([] { ChannelController::StartChannel(); });
    if (engine::Button* back = backButton_.Get())
        back->onClick.AddListener([] { ChannelController::CloseChannel(); });
}

bool ChannelView::RefusesChannelAction() {
    return AppController::IsBusy() || PopupController::IsPopupOpen();
}

void ChannelView::Open(Channel* channel) {
    // Only a placed channel can open, and only while no other is open. Since currentChannel stays
    // set until the closing routine has finished, a tap during the closing animation is refused
    // too.
    if (!ChannelController::IsPlaced(channel) || Current() || RefusesChannelAction()) return;
    // With the preference above 0 the tap launches the app straight away. No channel becomes
    // current and no transition begins, so there is nothing to undo afterwards.
    if (engine::Prefs::GetInt(kOpenDirectlyKey, 0) > 0) {
        PlayEffect(&AudioLibrary::CLICK_CHANNEL);
        AndroidLinker::LaunchApp(*channel->info);
        return;
    }
    // Raised before the routine starts, so Close, Start and Change refuse from here on.
    // OpenChannelRoutine lowers it on success, or CloseChannelRoutine does when the opening turns
    // back.
    AppController::SetTransitioning(true);
    running_.currentChannel = channel;
    running_.host->StartRoutine(OpenChannelRoutine(channel));
}

// The channel may be deleted at every wait; its Ref then reads null and IsPlaced says no.
engine::Routine ChannelView::OpenChannelRoutine(engine::Ref<Channel> channel) {
    AppController::HideArrows();
    // The banner has a Ref of its own because it can be dropped or replaced during the waits while
    // the channel itself stays.
    const engine::Ref<ChannelAnimation> banner = channel->BannerAnimationLink();
    AnimationController::ChangeCurrentAnimation(banner.Get());
    // Decoding starts with the tap, so that the banner is in by the end of the zoom.
    if (ChannelAnimation* shown = banner.Get()) shown->RequestMedia();
    // Tweens left from an earlier closing would work against the ones started below, on the same
    // objects.
    FinishViewTweens();
    if (engine::Node* view = channelView_.Get()) view->SetActive(true);
    PlaceChannelObjects(TileCentre(channel.Get()));
    AudioController::MuteBackgroundAudio(false);
    // Runs beside this routine, so the delay between the two sounds does not hold up the zoom.
    running_.host->StartRoutine(PlayOpenSoundsRoutine());
    co_await engine::WaitForSeconds(kOpenDelay);
    // The channel may have been deleted meanwhile: the opening then turns back to the grid.
    if (!ChannelController::IsPlaced(channel.Get())) {
        // The awaited closing clears the current channel and lowers the transition flag, so
        // returning right after it leaves nothing half open.
        co_await CloseChannelRoutine(kCloseSeconds, false);
        co_return;
    }

    CameraController::ZoomIn(glm::vec3(TileCentre(channel.Get()), 0), kZoomSeconds);
    if (engine::RectTransform* objects = channelObjects_.Get())
        KeepTween(engine::RectTweens::Scale(objects, kOpenChannelScale, kZoomSeconds), true);
    if (engine::RectTransform* tile = TileRect(channel.Get())) {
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
    // A banner still decoding holds its clock until the zoom ends at the latest, so that it starts from
    // its beginning when it can.
    const double zoomEnd = engine::Time::time() + (kZoomSeconds - kOpenSettleSeconds);
    // Made apart from the co_await: a closure that holds a Ref must not be a temporary of the awaited
    // expression, which the compiler may destroy twice.
    auto bannerDecoded = engine::WaitUntil([banner, zoomEnd] {
        ChannelAnimation* shown = banner.Get();
        // The wait ends at whichever comes first: the banner is gone, its media is in, or the zoom
        // time is over. The time limit keeps a slow or failing decode from holding the transition
        // open.
        return !shown || shown->RequestMedia() || engine::Time::time() >= zoomEnd;
    });
    co_await bannerDecoded;

    // Comes before the check below, so that an opening that turns back does not leave the timer
    // frozen.
    AnimationController::UnfreezeChannelTimer();
    if (!ChannelController::IsPlaced(channel.Get())) {
        co_await CloseChannelRoutine(kCloseSeconds, false);
        co_return;
    }
    // The link is read from the channel again, because a reload during the waits may have moved
    // the channel to a new copy of its banner.
    if (ChannelAnimation* shown = channel->BannerAnimationLink()) shown->PlayAudio();
    ShowChannelArrows();
    AppController::SetTransitioning(false);
    if (const Channel* open = channel.Get()) RequestNeighbourBanners(*open);
}

engine::Routine ChannelView::PlayOpenSoundsRoutine() {
    PlayEffect(&AudioLibrary::CLICK_CHANNEL);
    co_await engine::WaitForSeconds(kOpenSoundDelay);
    PlayEffect(&AudioLibrary::OPEN_CHANNEL);
}

void ChannelView::Close() {
    if (!Current() || AppController::IsTransitioning()) return;
    AppController::SetTransitioning(true);
    running_.host->StartRoutine(CloseChannelRoutine(kCloseSeconds, true));
}

// Shared by Close, by Start and by an opening that turns back; only Close asks for the leaving
// sound. When the channel has been deleted, the tile's tweens are skipped and everything else
// still returns to the grid state.
engine::Routine ChannelView::CloseChannelRoutine(float duration, bool leaveSound) {
    // A plain pointer is enough here, since it is not used after the wait.
    Channel* channel = running_.currentChannel.Get();
    FinishViewTweens();
    HideChannelArrows();
    CameraController::ZoomOut(duration);
    if (leaveSound) PlayEffect(&AudioLibrary::LEAVE_CHANNEL);
    AppHandler* tile = channel ? channel->appHandler.Get() : nullptr;
    // The condition groups as (tile && changeBorderColor_), so the border is asked for only when
    // there is a tile and the option is on.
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

    // What is on screen is taken away only after the wait; hiding the view or dropping the banner
    // earlier would cut the fades short.
    if (engine::Node* view = channelView_.Get()) view->SetActive(false);
    running_.currentChannel = nullptr;
    AnimationController::ChangeCurrentAnimation(nullptr);
    AppController::ShowArrows();
    AppController::SetTransitioning(false);
}

void ChannelView::Start() {
    if (!Current() || AppController::IsTransitioning()) return;
    AppController::SetTransitioning(true);
    running_.host->StartRoutine(StartChannelRoutine());
}

engine::Routine ChannelView::StartChannelRoutine() {
    // Copied first, because the closing routine sets currentChannel to null before the launch. As
    // a Ref it also reads null if the channel is deleted during the waits.
    const engine::Ref<Channel> channel = running_.currentChannel;
    FadeController::FadeIn(kStartFadeSeconds);
    co_await engine::WaitForSeconds(kStartCoveredSeconds);
    co_await CloseChannelRoutine(kStartCloseSeconds, false);
    // Closing gave the grid back; the launch still belongs to this transition.
    AppController::SetTransitioning(true);
    co_await engine::WaitForSeconds(kStartLaunchDelay);
    if (ChannelController::IsPlaced(channel.Get()))
        AndroidLinker::LaunchApp(*channel);
    else
        engine::Log::Warning(
            "ChannelController.StartChannel: the channel was removed before its app started");
    // Reached whether or not the app was launched, so the screen is uncovered and the flag lowered
    // even when the channel was removed.
    co_await engine::WaitForSeconds(kStartClearDelay);
    FadeController::FadeOut(kStartClearSeconds);
    AppController::SetTransitioning(false);
}

// Works without a wait and therefore does not raise the transition flag. When no other channel can
// be reached, Neighbour gives null and the open one stays.
void ChannelView::Change(bool higher) {
    Channel* open = Current();
    if (!open || AppController::IsTransitioning()) return;
    Channel* target = Neighbour(*open, higher);
    if (!target) return;

    // A tile scale tween still running would overwrite the widths set next: 1 for the tile being
    // left, and the opened width for the one taking over.
    FinishViewTweens();
    SetTileWidth(open, 1);
    running_.currentChannel = target;
    SetTileWidth(target, kOpenTileWidth);
    AnimationController::ChangeCurrentAnimation(target->BannerAnimationLink());
    AppController::ChangeGrid(target->gridNumber, false, 0);
    // The page arrows stay away while the channel covers the grid.
    AppController::HideArrows();
    const glm::vec2 centre = TileCentre(target);
    PlaceChannelObjects(centre);
    CameraController::JumpTo({centre, kChangedCameraDepth});
    AnimationController::RestartChannelAnimation(true);
    // Depends on currentChannel already being the target, because the searches skip the open
    // channel. Were the old one still current, they would find the target itself as its own
    // neighbour.
    RequestNeighbourBanners(*target);
}

// The channel after (or before) this one, round the pages.
Channel* ChannelView::Neighbour(const Channel& channel, bool higher) {
    Channel* found =
        higher ? ChannelController::FindNextChannel(channel.gridNumber, channel.xPosition, channel.yPosition)
               : ChannelController::FindPreviousChannel(channel.gridNumber, channel.xPosition,
                                                        channel.yPosition);
    // Nothing was found up to the end of the grid, so the search starts over from the other end.
    // With three pages, going back from the first channel continues at page 2, column 1, bottom
    // row. The open channel is skipped here too, so a lone channel yields null.
    if (found) return found;
    return higher ? ChannelController::FindNextChannel(0, 0, 0)
                  : ChannelController::FindPreviousChannel(AppController::GetNumberOfGrids() - 1,
                                                           ChannelController::GetMaxChannelX(),
                                                           ChannelController::GetMaxChannelY());
}

// The channel arrows stay instant: the banners they lead to decode while this one plays.
void ChannelView::RequestNeighbourBanners(const Channel& channel) {
    // With just two channels in reach, both directions lead to the same banner, which is then
    // requested twice.
    for (const bool higher : {true, false}) {
        const Channel* neighbour = Neighbour(channel, higher);
        if (ChannelAnimation* banner = neighbour ? neighbour->BannerAnimationLink() : nullptr)
            banner->RequestMedia();
    }
}

// The banner area sits on the tile, whatever lies between it and the world.
void ChannelView::PlaceChannelObjects(glm::vec2 worldCentre) {
    engine::RectTransform* objects = channelObjects_.Get();
    if (!objects) return;
    const engine::Node* parent = objects->GetNode()->Parent();
    const engine::RectTransform* parentRect = parent ? engine::RectTransform::Of(parent) : nullptr;
    // The inverse of the parent's world matrix turns the world point into the parent's own
    // coordinates. For a parent scaled by 2 and shifted by (10, 0), the world point (14, 6)
    // becomes (2, 3). Without a parent rect the point is used as it is.
    const glm::mat4 toParent = parentRect ? glm::inverse(parentRect->WorldMatrix()) : glm::mat4(1);
    const glm::vec3 local = glm::vec3(toParent * glm::vec4(worldCentre, 0, 1));
    // Only x and y follow the tile; the depth of the objects is kept.
    objects->SetLocalPosition({local.x, local.y, objects->LocalPosition().z});
}

// Keeps the tween where FinishViewTweens can reach it. Those no longer active are removed first,
// so the list does not grow with each opening and closing. Opening passes inQuad as true; closing
// passes false and leaves the ease untouched.
void ChannelView::KeepTween(std::shared_ptr<engine::Tween> tween, bool inQuad) {
    if (!tween) return;
    if (inQuad) tween->SetEase(engine::Ease::InQuad);
    std::erase_if(running_.viewTweens, [](const auto& kept) { return !kept->IsActive(); });
    running_.viewTweens.push_back(std::move(tween));
}

// Called before new view tweens are made and on destruction. Tweens that have already ended are
// still in the list, so each is checked before it is killed.
void ChannelView::FinishViewTweens() {
    for (const auto& tween : running_.viewTweens)
        if (tween->IsActive()) tween->Kill(true);
    running_.viewTweens.clear();
}

// Each arrow is optional, and a missing one does not keep the other from showing.
void ChannelView::ShowChannelArrows() {
    if (ArrowController* left = channelLeftArrow_.Get()) left->Show();
    if (ArrowController* right = channelRightArrow_.Get()) right->Show();
}

void ChannelView::HideChannelArrows() {
    if (ArrowController* left = channelLeftArrow_.Get()) left->Hide();
    if (ArrowController* right = channelRightArrow_.Get()) right->Hide();
}

}  // namespace quilby
