/*
 * Drives one display object of a layer, frame by frame, from the layer settings in animationInfo.
 * Setup binds the raw image and, for a video layer, adds the player and its callbacks, so it must
 * run after animationInfo is set and before any stepping. GIF steps gather time in gifDelay and
 * put composed frames on the raw image. Video steps prepare, start and restart the player, while
 * its end and error callbacks set the flags that the next step reads.
 */
#include "animations/AnimationHolder.h"

#include "animations/AnimatedImage.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/media/GifCanvas.h"
#include "engine/media/Texture.h"
#include "engine/playback/VideoPlayer.h"
#include "engine/ui/RawImage.h"

namespace quilby {

void AnimationHolder::Setup() {
    engine::Node* node = GetNode();
    if (!node) return;
    rawImage = node->GetComponent<engine::RawImage>();
    if (!animationInfo || !animationInfo->isVideo) return;
    auto* player = node->AddComponent<engine::VideoPlayer>();
    player->SetPlaybackSpeed(animationInfo->GetPlaybackSpeed());
    // Both callbacks hold this holder's own address, so the player must not call them once the
    // holder is gone.
    player->onEndReached = [this] { OnVideoEnded(); };
    player->onError = [this](const std::string&) { OnVideoFailed(); };
    video = player;
}

void AnimationHolder::PrepareVideo() {
    isPreparing = true;
    if (engine::VideoPlayer* player = video.Get()) player->Prepare();
}

void AnimationHolder::UpdateGif() {
    if (!animationInfo || !animationInfo->isGif || isFrozen_) return;
    const auto& delays = animationInfo->gifFrameDelays;
    const int frames = static_cast<int>(animationInfo->GifFrameCount());
    if (frames == 0 || gifFrame >= static_cast<int>(delays.size())) return;
    // With a frame delay of 0.1, a speed of 2 and display frames of 0.03 seconds, the sum goes
    // 0.06, 0.12; the second step changes the frame and the extra 0.02 is lost.
    gifDelay += engine::Time::deltaTime() * animationInfo->GetPlaybackSpeed();
    if (gifDelay < delays[static_cast<std::size_t>(gifFrame)]) return;
    if (gifFrame + 1 < frames) {
        ShowGifFrame(gifFrame + 1);
    } else if (animationInfo->freezeLastFrame) {
        // gifFrame stays on the last frame, and later steps return at the top until RefreshGif
        // lifts the freeze.
        isFrozen_ = true;
    } else {
        RefreshGif();
    }
    gifDelay = 0;
}

void AnimationHolder::RefreshGif() {
    if (!animationInfo || !animationInfo->isGif) return;
    isFrozen_ = false;
    gifDelay = 0;
    ShowGifFrame(0);
}

void AnimationHolder::ShowGifFrame(int frame) {
    gifFrame = frame;
    if (frame >= static_cast<int>(animationInfo->GifFrameCount())) return;
    // The layer's GIF may have been loaded again since this canvas was made.
    if (!gifCanvas_ || gifCanvas_->Animation() != animationInfo->gifAnimation)
        static_cast<std::shared_ptr<engine::GifCanvas>&>(gifCanvas_) =
            std::make_shared<engine::GifCanvas>(animationInfo->gifAnimation);
    const auto& picture = gifCanvas_->Show(static_cast<std::size_t>(frame));
    if (engine::RawImage* raw = rawImage.Get()) raw->SetTexture(picture);
}

void AnimationHolder::UpdateVideo(float time) {
    engine::VideoPlayer* player = video.Get();
    engine::RawImage* raw = rawImage.Get();
    engine::Node* node = GetNode();
    if (!player || !raw || !node || !node->ActiveInHierarchy()) return;
    // This comes before the early return below because the picture may appear or change while the
    // video is already playing.
    FollowVideoPicture(*player, *raw);
    // No pause gate here: a paused controller does not step at all, so a step means the channel clock
    // runs again (restarted or unfrozen without Resume) and a paused video must play on.
    if (player->IsPlaying() || finishedVideo || engine::Time::time() < retryAt_) return;
    if (time > 0) {
        PlayVideo(*player, *raw);
    } else if (!isPreparing) {
        // isPreparing keeps this branch from running again on each step before the start; a
        // failure clears it, so preparing is repeated once retryAt_ has passed.
        raw->SetAlpha(0);
        PrepareVideo();
    }
}

void AnimationHolder::PlayVideo(engine::VideoPlayer& player, engine::RawImage& raw) {
    videoStarted_ = true;
    videoPaused_ = false;
    raw.SetTexture(player.Texture());
    // Until its first picture the video shows nothing, not a blank rectangle.
    raw.SetAlpha(player.Texture() ? animationInfo->initialColor.a : 0);
    player.SetLooping(!animationInfo->freezeLastFrame);
    player.Play();
}

void AnimationHolder::FollowVideoPicture(const engine::VideoPlayer& player, engine::RawImage& raw) const {
    if (!videoStarted_ || raw.GetTexture() == player.Texture()) return;
    // Alpha is set for the first picture only, so a later change of texture keeps whatever alpha
    // the layer has by then.
    const bool firstPicture = !raw.GetTexture();
    raw.SetTexture(player.Texture());
    if (firstPicture && player.Texture()) raw.SetAlpha(animationInfo->initialColor.a);
}

void AnimationHolder::PauseVideo() {
    engine::VideoPlayer* player = video.Get();
    if (!player || !player->IsPlaying()) return;
    // Marks only a video that was really playing, so ResumeVideo does not start one that had not
    // begun or had ended.
    videoPaused_ = true;
    player->Pause();
}

void AnimationHolder::ResumeVideo() {
    engine::VideoPlayer* player = video.Get();
    if (!player || !videoPaused_) return;
    videoPaused_ = false;
    player->Play();
}

void AnimationHolder::OnVideoFailed() {
    isPreparing = false;
    retryAt_ = engine::Time::time() + kVideoRetrySeconds;
}

void AnimationHolder::OnVideoEnded() {
    // finishedVideo stops UpdateVideo from playing a frozen layer's video again from its end.
    if (animationInfo && animationInfo->freezeLastFrame) finishedVideo = true;
}

}  // namespace quilby
