/*
 * Keeps a play position and asks a VideoDecoder for the picture due at it. Play or Prepare creates
 * the decoder, Update moves the position and calls Present, and Present shows pictures, counts
 * ends and asks for the next pass. Pass number and position belong together: both return to zero
 * with a new decoder, and WantPass tells the decoder of each change. Stop or an error drops the
 * decoder, after which Update does nothing until another is created.
 */
#include "engine/playback/VideoPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/media/VideoDecoder.h"

namespace engine {
namespace {

// How long the main thread waits for a picture that is due but not decoded yet.
constexpr int kPatienceMs = 200;

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : ComponentOf(other), path_(other.path_), looping_(other.looping_), speed_(other.speed_) {}

// Defined here, where VideoDecoder is a complete type, as the unique_ptr needs in order to delete
// it.
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::SetPath(std::string path) {
    if (path == path_) return;
    Stop();
    // Stop keeps the last picture, so the old video's texture has to be dropped separately.
    texture_.reset();
    path_ = std::move(path);
}

void VideoPlayer::SetLooping(bool looping) {
    looping_ = looping;
    if (decoder_) decoder_->SetLooping(looping);
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
    speed_ = std::max(0.0f, speed);
}

void VideoPlayer::Prepare() {
    if (CanPlay() && !decoder_) StartDecoder();
}

void VideoPlayer::Play() {
    if (!CanPlay()) return;
    if (!decoder_) StartDecoder();
    // With an empty path StartDecoder reports an error and leaves no decoder.
    if (!decoder_) return;
    // The decoder outlives the end of the video, so a replay asks it for another pass instead of
    // opening the file again.
    if (ended_) {
        ended_ = false;
        ++pass_;
        time_ = 0;
        decoder_->WantPass(pass_);
    }
    // Calling Play during playback must not renew playFrame_, or Update would skip that frame's
    // delta.
    if (playing_) return;
    playing_ = true;
    playFrame_ = engine::Time::frameCount();
}

void VideoPlayer::Pause() {
    playing_ = false;
}

void VideoPlayer::Stop() {
    decoder_.reset();
    prepared_ = false;
    playing_ = false;
    ended_ = false;
    pass_ = 0;
    time_ = 0;
}

void VideoPlayer::ReadProperties(const PropertyReader& reader) {
    if (reader.Has("path")) SetPath(reader.String("path"));
    SetLooping(reader.Bool("looping", looping_));
    SetPlaybackSpeed(reader.Float("playbackSpeed", speed_));
}

void VideoPlayer::Update() {
    if (!decoder_) return;
    if (playing_ && engine::Time::frameCount() != playFrame_) time_ += engine::Time::deltaTime() * speed_;
    const bool wasPrepared = prepared_;
    int endsReached = 0;
    // Runs even when not playing, so a prepared player gets its first picture, but then without
    // waiting for the decoder.
    Present(playing_ ? kPatienceMs : 0, endsReached);
    if (!wasPrepared && prepared_ && onPrepared) onPrepared();
    // Ends are counted in Present and announced only after it returns, so a handler that calls
    // Stop or SetPath cannot remove the decoder in the middle of its loop.
    for (int i = 0; i < endsReached; ++i) {
        if (onEndReached) onEndReached();
    }
}

void VideoPlayer::OnDisable() {
    Stop();
}

bool VideoPlayer::CanPlay() const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning("An inactive video player cannot play " + path_ +
                 (GetNode() ? " (on " + GetNode()->Name() + ")" : std::string()));
    return false;
}

void VideoPlayer::StartDecoder() {
    if (path_.empty()) {
        ReportError("no video is set");
        return;
    }
    decoder_ = std::make_unique<VideoDecoder>(path_, looping_);
    prepared_ = false;
    ended_ = false;
    pass_ = 0;
    time_ = 0;
}

void VideoPlayer::Present(int patienceMs, int& endsReached) {
    while (decoder_) {
        auto due = decoder_->TakeDue(pass_, time_, std::chrono::milliseconds(patienceMs));
        if (due.frame) Show(std::move(due.frame->rgba));
        if (due.error) {
            ReportError(*due.error);
            return;
        }
        if (!due.passEnd) return;
        ++endsReached;
        const double length = *due.passEnd;
        if (!looping_) {
            playing_ = false;
            ended_ = true;
            time_ = length;
            return;
        }
        // However long the frame, one wrap: passes are decoded one after another.
        time_ = std::fmod(time_ - length, length);
        ++pass_;
        decoder_->WantPass(pass_);
    }
}

void VideoPlayer::Show(std::vector<std::uint8_t> rgba) {
    // An unchanged size refills the same texture object, so those who hold it see the new picture
    // without fetching it again.
    if (texture_ && texture_->Width() == decoder_->Width() && texture_->Height() == decoder_->Height()) {
        texture_->SetPixels(std::move(rgba));
    } else {
        texture_ = engine::Texture::FromPixels(decoder_->Width(), decoder_->Height(), std::move(rgba));
        if (texture_) texture_->SetName(path_);
    }
    prepared_ = true;
}

void VideoPlayer::ReportError(const std::string& problem) {
    Log::Error("Could not play the video " + path_ + ": " + problem);
    // The state is cleared before the handler runs, so onError may set another path or call Play.
    decoder_.reset();
    prepared_ = false;
    playing_ = false;
    if (onError) onError(problem);
}

}  // namespace engine
