#pragma once

#include <limits>

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"

namespace engine {
class GifCanvas;
class RawImage;
class VideoPlayer;
}  // namespace engine

namespace quilby {

class AnimatedImage;

// One display object of a layer, where the layer is shown in one place: its raw image and, for a video
// layer, the video player. It keeps the GIF frame it shows (composed on its own canvas) and where its
// video stands.
class AnimationHolder : public engine::ComponentOf<AnimationHolder> {
public:
    static constexpr const char* kTypeName = "AnimationHolder";
    // A video that could not be played is tried again after this long at the earliest.
    static constexpr double kVideoRetrySeconds = 1;

    // Binds the display object's raw image; a video layer gets its player (driven by playback only,
    // pictures without sound, at the layer's speed).
    void Setup();
    // Starts opening the video without playing it.
    void PrepareVideo();
    // One display frame of a GIF: the delay builds up at the layer's speed; once the shown frame's delay
    // is reached the next frame shows (or the first again, or the last stays when the layer freezes),
    // and what is left of the delay is dropped, so one frame at most moves on per display frame.
    void UpdateGif();
    // Back to the first frame, unfrozen.
    void RefreshGif();
    // One display frame of a video at the document's time: prepared hidden before the time starts,
    // playing once it runs (again after a pause, once stepped), and tried again (no more than once a
    // second) after a failure.
    void UpdateVideo(float time);
    void PauseVideo();
    void ResumeVideo();

    bool IsFrozen() const { return isFrozen_; }

    AnimatedImage* animationInfo = nullptr;
    engine::Ref<engine::RawImage> rawImage;
    engine::Ref<engine::VideoPlayer> video;
    bool isPreparing = false;
    bool finishedVideo = false;
    int gifFrame = 0;
    float gifDelay = 0;

private:
    void ShowGifFrame(int frame);
    void PlayVideo(engine::VideoPlayer& player, engine::RawImage& raw);
    // The player's picture, once it has one, on the raw image.
    void FollowVideoPicture(const engine::VideoPlayer& player, engine::RawImage& raw) const;
    void OnVideoFailed();
    void OnVideoEnded();

    // Made for the layer's GIF when its first frame shows; a copy composes on a canvas of its own.
    engine::FreshOnCopy<std::shared_ptr<engine::GifCanvas>> gifCanvas_;
    bool isFrozen_ = false;
    bool videoStarted_ = false;
    bool videoPaused_ = false;
    double retryAt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace quilby
