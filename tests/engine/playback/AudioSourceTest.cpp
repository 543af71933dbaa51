/*
 * Checks a source's play position and state on the engine clock, and what its SDL_mixer channel
 * does. Each test calls the source, steps frames of fixed length and compares the position. The
 * mixer runs in real time while the stepped clock doesn't, so tests that need it still sounding
 * use a five-second clip.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/playback/AudioSource.h"
#include "support/CoreFrames.h"
#include "support/MediaWav.h"

using engine::AudioClip;
using engine::AudioSource;

namespace {

// Frames of an eighth of a second: exact in binary, so positions land exactly on clip ends.
constexpr double kFrame = 0.125;

// Builds a stereo tone at 44100 frames a second; half a second is 22050 frames.
std::shared_ptr<AudioClip> ClipOf(float seconds) {
    return AudioClip::Decode(testsupport::MediaWav::Tone(44100, 2, static_cast<int>(44100 * seconds)),
                             AudioClip::Format::Wav, "tone");
}

class AudioSourceTest : public ::testing::Test {
protected:
    // Fatal checks come before the source is used: when one fails here, the test body is not run.
    void SetUp() override {
        halfSecond = ClipOf(0.5f);
        ASSERT_TRUE(halfSecond);
        ASSERT_FLOAT_EQ(halfSecond->Length(), 0.5f);
        source = engine::Node::Create("speaker", frames.Root())->AddComponent<AudioSource>();
        source->SetClip(halfSecond);
    }
    void Step(int count = 1) { frames.Steps(count, kFrame); }
    // Whether the mixer itself is sounding the source's channel right now.
    bool ChannelSounds() const {
        const int channel = source->MixerChannel();
        // Mix_Playing also counts a paused channel, hence the second check. A channel of -1 would
        // ask about all channels together, so it is ruled out first.
        return channel >= 0 && Mix_Playing(channel) && !Mix_Paused(channel);
    }

    testsupport::CoreFrames frames;
    std::shared_ptr<AudioClip> halfSecond;
    AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, PlaysUntilTheClipsLengthHasPassedOnTheEngineClock) {
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Step();
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
    Step(2);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.375f);
    // The fourth frame reaches 4 * 0.125 = 0.5, the clip's end, and the position goes back to
    // zero.
    Step();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_FALSE(ChannelSounds());
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndUnPauseContinuesFromIt) {
    source->SetClip(ClipOf(5.0f));  // long enough that the mixer is still sounding it when checked
    source->Play();
    Step(2);
    EXPECT_TRUE(ChannelSounds());
    source->Pause();
    // Five frames would pass the end of the half-second clip, but here they must not move the
    // position at all.
    Step(5);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.25f);
    EXPECT_TRUE(Mix_Paused(source->MixerChannel()));

    source->UnPause();
    Step();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.375f);
    EXPECT_TRUE(ChannelSounds());

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_FALSE(Mix_Playing(source->MixerChannel()));
}

TEST_F(AudioSourceTest, PlayDelayedStartsOnceTheDelayHasPassed) {
    source->PlayDelayed(0.25f);
    Step();
    EXPECT_TRUE(source->IsPlaying()) << "a scheduled clip counts as playing";
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_FALSE(ChannelSounds());
    // The second frame completes the 0.25 delay. The clip starts there at position zero, so it
    // needs four more frames to end.
    Step();
    EXPECT_FLOAT_EQ(source->Time(), 0.0f);
    EXPECT_TRUE(ChannelSounds());
    Step(3);
    EXPECT_FLOAT_EQ(source->Time(), 0.375f);
    Step();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, LoopingWrapsThePositionAndKeepsPlaying) {
    source->SetLoop(true);
    source->Play();
    // Five frames make 0.625, which wraps past 0.5 to 0.125.
    Step(5);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.125f);
    source->SetLoop(false);
    // With looping off, 0.125 plus three frames is exactly 0.5, so this pass is the last.
    Step(3);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, SetTimeMovesThePlayPosition) {
    source->Play();
    source->SetTime(0.25f);
    Step();
    EXPECT_FLOAT_EQ(source->Time(), 0.375f);
    Step();
    EXPECT_FALSE(source->IsPlaying());

    // Only one frame is left from 0.375, so the source stops after a single step if Play kept the
    // position.
    source->SetTime(0.375f);
    source->Play();
    Step();
    EXPECT_FALSE(source->IsPlaying()) << "a position set while stopped is where Play starts";
}

TEST_F(AudioSourceTest, OneShotsCountAsPlayingWhileTheyLast) {
    source->PlayOneShot(ClipOf(0.25f), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->Time(), 0.0f) << "one-shots leave the clip's position alone";
    Step();
    EXPECT_TRUE(source->IsPlaying());
    Step();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheChannel) {
    source->SetClip(ClipOf(5.0f));
    source->SetVolume(0.5f);
    source->Play();
    // A volume of -1 asks the mixer for the current value without changing it.
    EXPECT_EQ(Mix_Volume(source->MixerChannel(), -1), MIX_MAX_VOLUME / 2);
    source->SetMute(true);
    EXPECT_EQ(Mix_Volume(source->MixerChannel(), -1), 0);
    source->SetMute(false);
    // Out of range, so it is held at 1.0 and the channel gets the mixer's maximum.
    source->SetVolume(7.0f);
    EXPECT_FLOAT_EQ(source->Volume(), 1.0f);
    EXPECT_EQ(Mix_Volume(source->MixerChannel(), -1), MIX_MAX_VOLUME);
}

TEST_F(AudioSourceTest, InactiveSourcesDoNotPlayAndDisablingStops) {
    source->Play();
    Step();
    source->GetNode()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());

    // Created after the node was switched off, so the message it finds comes from the Play call
    // below.
    engine::LogCapture log;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(log.Contains("inactive audio source"));
}

TEST_F(AudioSourceTest, SourcesHoldDistinctChannels) {
    // Both sources share one clip, so the channel must belong to the source and not to the clip.
    auto* other = engine::Node::Create("other", frames.Root())->AddComponent<AudioSource>();
    other->SetClip(halfSecond);
    source->Play();
    other->Play();
    EXPECT_GE(source->MixerChannel(), 0);
    EXPECT_NE(source->MixerChannel(), other->MixerChannel());
}

}  // namespace
