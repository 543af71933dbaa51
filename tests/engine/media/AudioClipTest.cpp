/*
 * Decodes sounds from bytes in memory or from files and checks the length, the name and how
 * failures are reported. Generated tones supply the input, so the expected length is known: sample
 * frames divided by rate. Decoding relies on a mixer shared by all clips, which is opened on
 * demand; the last test closes it to force a new opening without a usable device.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioMixer.h"
#include "support/MediaSoundWriter.h"
#include "support/MediaWav.h"
#include "support/TempDir.h"

using engine::AudioClip;
using testsupport::MediaWav;

namespace {

// A frame holds one sample for each channel, so stereo does not halve the length: 22050 / 44100 =
// 0.5 s, 33075 / 22050 = 1.5 s. Taking 48000 Hz for 44100 would turn 0.25 s into 0.27 s, well
// outside the tolerance.
TEST(AudioClipTest, LengthComesFromTheDecodedSamplesWhateverTheirRate) {
    struct Case {
        int rate;
        int channels;
        int frames;
        float seconds;
    };
    for (const Case& c :
         {Case{44100, 2, 22050, 0.5f}, Case{22050, 1, 33075, 1.5f}, Case{48000, 2, 12000, 0.25f}}) {
        auto clip =
            AudioClip::Decode(MediaWav::Tone(c.rate, c.channels, c.frames), AudioClip::Format::Wav, "tone");
        ASSERT_TRUE(clip) << c.rate;
        EXPECT_NEAR(clip->Length(), c.seconds, 0.002f) << c.rate;
        EXPECT_EQ(clip->Name(), "tone");
    }
    EXPECT_TRUE(engine::AudioMixer::IsOpen()) << "decoding opens the mixer on demand";
}

TEST(AudioClipTest, ABinFileReadAsWavDecodes) {
    testsupport::TempDir dir;
    const auto path = dir / "banner.bin";
    std::ofstream(path, std::ios::binary) << MediaWav::Tone(44100, 2, 44100);
    // The given format decides, not the file's extension. With no name passed, the clip is called
    // after the file without its extension.
    auto clip = AudioClip::Load(path, AudioClip::Format::Wav);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 1.0f, 0.002f);
    EXPECT_EQ(clip->Name(), "banner");
}

TEST(AudioClipTest, OggVorbisAndMp3DecodeWithTheirHintOrByContent) {
    testsupport::TempDir dir;
    struct Case {
        std::string file;
        testsupport::MediaSoundWriter::Kind kind;
        AudioClip::Format format;
    };
    const std::vector<Case> cases = {
        {"tone.ogg", testsupport::MediaSoundWriter::Kind::OggVorbis, AudioClip::Format::Ogg},
        {"tone.mp3", testsupport::MediaSoundWriter::Kind::Mp3, AudioClip::Format::Mp3},
    };
    for (const auto& c : cases) {
        // The writer returns an error text, and an empty one means success.
        ASSERT_EQ(testsupport::MediaSoundWriter::Write(dir / c.file, c.kind, 44100, 1.0), "") << c.file;
        // Each file is loaded twice, first with its own format, then with Unknown, where only the
        // content can tell the decoder what it is.
        for (auto format : {c.format, AudioClip::Format::Unknown}) {
            auto clip = AudioClip::Load(dir / c.file, format);
            ASSERT_TRUE(clip) << c.file;
            // Encoders may pad the end slightly when the file does not record the exact length.
            EXPECT_NEAR(clip->Length(), 1.0f, 0.02f) << c.file;
        }
    }
}

TEST(AudioClipTest, UndecodableSoundsGiveNoClipAndALoggedError) {
    const std::string wav = MediaWav::Tone(44100, 2, 100);
    struct Case {
        std::string name;
        std::string bytes;
        AudioClip::Format format;
    };
    // The last two cases show that a format is binding: a valid WAV is refused when read as Ogg or
    // MP3, with no fallback to its content.
    const std::vector<Case> cases = {
        {"empty", "", AudioClip::Format::Unknown},
        {"noise", "this is not a sound at all, just some words", AudioClip::Format::Unknown},
        {"cut header", wav.substr(0, 20), AudioClip::Format::Wav},
        {"WAV read as Ogg", wav, AudioClip::Format::Ogg},
        {"WAV read as MP3", wav, AudioClip::Format::Mp3},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps an earlier case's message from satisfying the check.
        engine::LogCapture log;
        EXPECT_FALSE(AudioClip::Decode(c.bytes, c.format)) << c.name;
        EXPECT_TRUE(log.Contains("Could not decode the sound")) << c.name;
    }
    engine::LogCapture log;
    EXPECT_FALSE(AudioClip::Load("/nonexistent/sound.wav", AudioClip::Format::Wav));
    EXPECT_TRUE(log.Contains("/nonexistent/sound.wav"));
}

// Leaves the mixer on the silent device, the one the tests run with anyway.
TEST(AudioClipTest, WithoutASoundDeviceTheMixerFallsBackToASilentOne) {
    // The driver is only chosen when the mixer opens, so it is closed first and the Decode below
    // opens it again under the new hint.
    engine::AudioMixer::Close();
    // Override priority makes the hint win over a driver set in the environment.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "no-such-driver", SDL_HINT_OVERRIDE);
    engine::LogCapture log;
    auto clip = AudioClip::Decode(MediaWav::Tone(44100, 2, 4410), AudioClip::Format::Wav);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 0.1f, 0.002f);
    EXPECT_TRUE(engine::AudioMixer::IsSilent());
    EXPECT_TRUE(log.Contains("sound stays silent"));
    // Channels can still be reserved on the silent device, so callers need no special case for
    // missing sound.
    EXPECT_GE(engine::AudioMixer::ReserveChannel(), 0);
}

}  // namespace
