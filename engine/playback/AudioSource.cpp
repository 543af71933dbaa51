/*
 * Runs playback as a small state machine (stopped, delayed, playing) timed by engine frame deltas,
 * with SDL_mixer channels made to follow it. Play and PlayDelayed go through Begin, Update then
 * advances the clip and the one-shots, and StartChannel and HaltChannel start and stop the
 * source's own channel. Because the clock and not the mixer decides when a sound ends, timing
 * stays the same when no channel could be had. The channel is reserved on first need and held
 * until destruction.
 */
#include "engine/playback/AudioSource.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/media/AudioMixer.h"

namespace engine {
namespace {

// Closer than this to the start, a channel plays the whole clip rather than its tail.
constexpr double kStartTolerance = 0.01;

}  // namespace

AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_),
      mute_(other.mute_) {}

AudioSource::~AudioSource() {
    Stop();
    if (channel_ >= 0) AudioMixer::ReleaseChannel(channel_);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves its playback and position alone.
    if (clip == clip_) return;
    state_ = State::Stopped;
    position_ = 0;
    HaltChannel();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    ApplyVolume();
}

void AudioSource::Play() {
    if (!CanPlay("play") || !clip_) return;
    // A position chosen with SetTime while stopped survives; a source that is playing or waiting
    // out a delay starts over from 0.
    if (state_ != State::Stopped) position_ = 0;
    Begin(State::Playing);
}

void AudioSource::PlayDelayed(float seconds) {
    // With no delay this is a plain Play, so a position set while stopped is kept, unlike in the
    // delayed case below.
    if (seconds <= 0) {
        Play();
        return;
    }
    if (!CanPlay("play") || !clip_) return;
    position_ = 0;
    delayLeft_ = seconds;
    Begin(State::Delayed);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!CanPlay("play a one-shot") || !clip) return;
    const int channel = AudioMixer::EffectChannel();
    OneShot shot{std::move(clip), channel, volumeScale, 0, engine::Time::frameCount()};
    // Read through shot.clip, since the parameter was moved from above.
    shot.remaining = shot.clip->Length();
    if (channel >= 0) {
        Mix_Volume(channel, MixerVolume(volumeScale));
        Mix_PlayChannel(channel, shot.clip->Chunk(), 0);
    }
    // Stored even without a channel, so that IsPlaying reports the one-shot for its full length.
    oneShots_.push_back(std::move(shot));
}

void AudioSource::Stop() {
    state_ = State::Stopped;
    paused_ = false;
    position_ = 0;
    delayLeft_ = 0;
    HaltChannel();
    for (const auto& shot : oneShots_) {
        if (StillOwns(shot)) Mix_HaltChannel(shot.channel);
    }
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (!IsPlaying()) return;
    paused_ = true;
    SetChannelsPaused(true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    SetChannelsPaused(false);
}

bool AudioSource::IsPlaying() const {
    return !paused_ && (state_ != State::Stopped || !oneShots_.empty());
}

void AudioSource::SetTime(float seconds) {
    if (!clip_) return;
    const double length = clip_->Length();
    // The upper bound is the largest double below the length, so seeking past the end lands just
    // inside the clip instead of on its end.
    position_ = std::clamp<double>(seconds, 0.0, std::nextafter(length, 0.0));
    if (state_ != State::Playing) return;
    StartChannel();
    // StartChannel begins sounding at once, so a paused source has to pause the channel again.
    if (paused_ && channel_ >= 0) Mix_Pause(channel_);
}

void AudioSource::ReadProperties(const PropertyReader& reader) {
    if (reader.Has("clip")) SetClip(reader.AudioAsset("clip"));
    SetLoop(reader.Bool("loop", loop_));
    SetVolume(reader.Float("volume", volume_));
    SetMute(reader.Bool("mute", mute_));
}

void AudioSource::Update() {
    if (paused_) return;
    const double delta = engine::Time::deltaTime();
    AdvanceMain(delta);
    AdvanceOneShots(delta);
}

void AudioSource::OnDisable() {
    Stop();
}

bool AudioSource::CanPlay(const char* what) const {
    if (IsActiveAndEnabled()) return true;
    Log::Warning(std::string("An inactive audio source cannot ") + what +
                 (GetNode() ? " (on " + GetNode()->Name() + ")" : std::string()));
    return false;
}

void AudioSource::Begin(State state) {
    state_ = state;
    paused_ = false;
    startFrame_ = engine::Time::frameCount();
    if (state == State::Playing) {
        StartChannel();
    } else {
        HaltChannel();
    }
}

void AudioSource::AdvanceMain(double delta) {
    if (state_ == State::Stopped || engine::Time::frameCount() == startFrame_) return;
    if (state_ == State::Delayed) {
        delayLeft_ -= delta;
        if (delayLeft_ > 0) return;
        // The part of this frame after the delay ran out counts as playing time.
        delta = -delayLeft_;
        delayLeft_ = 0;
        state_ = State::Playing;
        StartChannel();
    }
    position_ += delta;
    // clip_ is set here: Play and PlayDelayed refuse to start without one, and SetClip stops
    // playback before replacing it.
    const double length = clip_->Length();
    if (position_ < length) return;
    if (!loop_ || length <= 0) {
        state_ = State::Stopped;
        position_ = 0;
        HaltChannel();
        return;
    }
    // The overshoot carries over: at length 2, position 2.05 becomes 0.05. A channel repeating by
    // itself is left running, as a restart would cut into its sound.
    position_ = std::fmod(position_, length);
    if (!channelLoops_) StartChannel();
}

void AudioSource::AdvanceOneShots(double delta) {
    const auto frame = engine::Time::frameCount();
    // Halting comes before the erase, which lets go of the shot's reference to the clip whose
    // chunk is sounding.
    std::erase_if(oneShots_, [&](OneShot& shot) {
        if (shot.startFrame == frame) return false;
        shot.remaining -= delta;
        if (shot.remaining > 0) return false;
        if (StillOwns(shot)) Mix_HaltChannel(shot.channel);
        return true;
    });
}

void AudioSource::StartChannel() {
    if (!clip_) return;
    if (channel_ < 0) channel_ = AudioMixer::ReserveChannel();
    if (channel_ < 0) return;  // no mixer: the position still runs on the engine clock
    AudioClip::ChunkPtr tail;
    if (position_ > kStartTolerance) tail = clip_->ChunkFrom(static_cast<float>(position_));
    // Only the whole clip can be repeated by the mixer, since looping a tail would never return to
    // the clip's start. After a start from the middle, AdvanceMain restarts the channel at the
    // next wrap.
    channelLoops_ = loop_ && !tail;
    Mix_Volume(channel_, MixerVolume(1.0f));
    if (Mix_PlayChannel(channel_, tail ? tail.get() : clip_->Chunk(), channelLoops_ ? -1 : 0) < 0)
        Log::Warning("Could not play " + clip_->Name() + ": " + Mix_GetError());
    // Replaced only after the new chunk has started: until then the channel may still be reading
    // the old tail.
    tail_ = std::move(tail);
}

// Halts before dropping the tail, because the channel may be playing from its memory.
void AudioSource::HaltChannel() {
    if (channel_ >= 0 && AudioMixer::IsOpen()) Mix_HaltChannel(channel_);
    tail_.reset();
    channelLoops_ = false;
}

void AudioSource::ApplyVolume() {
    if (!AudioMixer::IsOpen()) return;
    if (channel_ >= 0) Mix_Volume(channel_, MixerVolume(1.0f));
    for (const auto& shot : oneShots_) {
        if (StillOwns(shot)) Mix_Volume(shot.channel, MixerVolume(shot.volumeScale));
    }
}

int AudioSource::MixerVolume(float scale) const {
    if (mute_) return 0;
    // A volume of 0.5 with a scale of 0.5 gives 0.25 of MIX_MAX_VOLUME (128), which is 32.
    return static_cast<int>(std::lround(std::clamp(volume_ * scale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void AudioSource::SetChannelsPaused(bool paused) {
    if (!AudioMixer::IsOpen()) return;
    auto apply = [paused](int channel) { paused ? Mix_Pause(channel) : Mix_Resume(channel); };
    // While a delay runs the channel is halted, so there is nothing to pause or resume.
    if (channel_ >= 0 && state_ == State::Playing) apply(channel_);
    for (const auto& shot : oneShots_) {
        if (StillOwns(shot)) apply(shot.channel);
    }
}

// Mix_GetChunk can still name a chunk that has finished, so Mix_Playing is asked as well. It also
// counts paused channels, which lets UnPause find the shots that Pause silenced.
bool AudioSource::StillOwns(const OneShot& shot) const {
    return shot.channel >= 0 && AudioMixer::IsOpen() && Mix_Playing(shot.channel) &&
           Mix_GetChunk(shot.channel) == shot.clip->Chunk();
}

}  // namespace engine
