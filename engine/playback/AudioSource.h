#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/media/AudioClip.h"

namespace engine {

// Plays a clip on its own mixer channel. Position and playing state follow the engine clock (the frame
// deltas), so a stepped clock sees a clip end exactly after its length; the mixer channel is kept in step
// with that state. One-shot sounds overlap on the effects pool and count as playing while they last.
// A source plays only while it is active in a scene; disabling it stops it.
class AudioSource : public ComponentOf<AudioSource, Behaviour> {
public:
    static constexpr const char* kTypeName = "AudioSource";

    AudioSource() = default;
    // Copies the settings (clip, loop, volume, mute), not the playback.
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
    // A different clip stops what is playing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool Loop() const { return loop_; }
    // Takes effect at the clip's next end.
    void SetLoop(bool loop) { loop_ = loop; }
    float Volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    bool Mute() const { return mute_; }
    void SetMute(bool mute);

    // Starts the clip from the beginning, or from the position set while stopped.
    void Play();
    void PlayDelayed(float seconds);
    // Plays clip once over whatever plays, at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    void Stop();
    void Pause();
    void UnPause();

    // Playing, waiting out a delay, or sounding a one-shot; false while paused.
    bool IsPlaying() const;
    // Seconds into the clip.
    float Time() const { return static_cast<float>(position_); }
    // Moves the play position (clamped into the clip); a playing clip continues from there.
    void SetTime(float seconds);

    // The reserved mixer channel, -1 before the first play or when there is no mixer.
    int MixerChannel() const { return channel_; }

    // "clip" (a sound asset), "loop", "volume", "mute".
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Delayed, Playing };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        int channel;
        float volumeScale;
        double remaining;
        std::int64_t startFrame;
    };

    bool CanPlay(const char* what) const;
    void Begin(State state);
    void AdvanceMain(double delta);
    void AdvanceOneShots(double delta);
    void StartChannel();
    void HaltChannel();
    void ApplyVolume();
    int MixerVolume(float scale) const;
    void SetChannelsPaused(bool paused);
    bool StillOwns(const OneShot& shot) const;

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    bool mute_ = false;

    State state_ = State::Stopped;
    bool paused_ = false;
    double position_ = 0;
    double delayLeft_ = 0;
    // The frame in which playback was last started: that frame's delta passed before it began.
    std::int64_t startFrame_ = -1;
    int channel_ = -1;
    // Whether the channel repeats the whole clip by itself; otherwise each wrap of the position restarts it.
    bool channelLoops_ = false;
    // The clip's tail while the channel plays from the middle of the clip.
    AudioClip::ChunkPtr tail_;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
