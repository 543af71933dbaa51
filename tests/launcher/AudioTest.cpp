/*
 * Plays the launcher's sounds through its sound layout on a stepped clock and checks the clip,
 * position, volume and mute state of the sources. Music starts as an intro that hands over to a
 * loop after the intro's length, so the tests step to just before and just after that moment.
 * Loading is tested from file to clip, where the work has to be waited for and its result is then
 * delivered by further frames. A second fixture with its own assets covers a layout whose sound is
 * missing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Worker.h"
#include "engine/media/AudioClip.h"
#include "engine/playback/AudioSource.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "support/EngineFixture.h"
#include "support/MediaSoundWriter.h"
#include "support/MediaWav.h"

namespace {

using quilby::AudioController;
using quilby::AudioLibrary;
using Clip = std::shared_ptr<engine::AudioClip>;

constexpr double kFrame = 1.0 / 60.0;

// The sample count is the length times the rate, so 3.0 seconds give 132300 samples, and the tests
// can time their steps by the length they asked for.
Clip ToneClip(double seconds, const char* name) {
    const int rate = 44100;
    return engine::AudioClip::Decode(testsupport::MediaWav::Tone(rate, 1, static_cast<int>(seconds * rate)),
                                     engine::AudioClip::Format::Wav, name);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shipped sound layout in the running scene, with its clips and sources.
class AudioTest : public testsupport::EngineFixture {
protected:
    AudioTest() {
        // Layouts create components by their registered type names, so both types must be known
        // before the layout is instantiated.
        engine::ComponentRegistry::Register<AudioController>();
        engine::ComponentRegistry::Register<AudioLibrary>();
        audio = engine::Layouts::Instantiate("layouts/audio.json", "Audio", nullptr);
        Step();
    }

    engine::AudioSource* SourceOn(const char* name) const {
        return audio ? audio->Find<engine::AudioSource>(name) : nullptr;
    }
    engine::AudioSource* Music() const { return SourceOn("BackgroundAudio"); }
    static AudioLibrary& Library() { return *AudioLibrary::_instance; }

    // Runs LoadAudio to its end and gives what reached the action.
    std::vector<Clip> Load(const std::string& path) {
        std::vector<Clip> handed;
        // The action keeps a reference to handed, so it has to run before this returns: JoinAll
        // waits for the background work and the steps let the result be handed over. An empty
        // vector means the action never ran, while a null clip would still count as an entry.
        AudioController::LoadAudio(path, [&handed](const Clip& clip) { handed.push_back(clip); });
        engine::Worker::JoinAll();
        Step(3);
        return handed;
    }

    engine::Node* audio = nullptr;
};

TEST_F(AudioTest, TheLayoutGivesEveryClipAndSource) {
    ASSERT_NE(AudioController::_instance, nullptr);
    ASSERT_NE(AudioLibrary::_instance, nullptr);
    for (const char* source : {"SoundEffects", "MainAudio", "BackgroundAudio", "ShopLoadingAudio"})
        EXPECT_NE(SourceOn(source), nullptr) << source;
    const AudioLibrary& library = Library();
    for (const Clip& clip :
         {library.CLICK_CHANNEL, library.OPEN_CHANNEL, library.HOVER_CHANNEL, library.LEAVE_CHANNEL,
          library.MUSIC_MENU_START, library.MUSIC_MENU_LOOP, library.MUSIC_SHOP_START,
          library.MUSIC_SHOP_LOOP, library.MENU_START_JINGLE, library.HOVER_BUTTON, library.CLICK_BUTTON,
          library.CLICK_BUTTON_BACK, library.CLICK_PLUSLESS, library.CLICK_WARNING, library.SHOP_LOADING})
        EXPECT_NE(clip, nullptr);
    // Ends the test if a clip is missing, since the length checks below would dereference a null
    // pointer.
    ASSERT_TRUE(library.MUSIC_MENU_START && library.MUSIC_MENU_LOOP);
    EXPECT_GE(library.MUSIC_MENU_START->Length(), 4.0f);
    EXPECT_LE(library.MUSIC_MENU_START->Length(), 6.0f);
    EXPECT_GE(library.MUSIC_MENU_LOOP->Length(), 16.0f);
    EXPECT_LE(library.MUSIC_MENU_LOOP->Length(), 24.0f);
    EXPECT_EQ(SourceOn("ShopLoadingAudio")->Clip(), library.SHOP_LOADING);
}

TEST_F(AudioTest, MenuMusicHandsOverFromIntroToLoopAfterTheIntroLength) {
    AudioController::PlayBackgroundAudio();
    EXPECT_TRUE(SourceOn("SoundEffects")->IsPlaying()) << "the start jingle";
    const float intro = Library().MUSIC_MENU_START->Length();
    EXPECT_EQ(Music()->Clip(), Library().MUSIC_MENU_START);
    EXPECT_FALSE(Music()->Loop());

    // Steps to five frames before the end of the intro, then to five frames after it. A time under
    // ten frames shows that the loop began at its start.
    StepSeconds(intro - 5 * kFrame);
    EXPECT_EQ(Music()->Clip(), Library().MUSIC_MENU_START);
    StepSeconds(10 * kFrame);
    EXPECT_EQ(Music()->Clip(), Library().MUSIC_MENU_LOOP);
    EXPECT_TRUE(Music()->Loop());
    EXPECT_TRUE(Music()->IsPlaying());
    EXPECT_LT(Music()->Time(), 10 * kFrame);
}

// The shop's restart plays the loop from 2.3 s; the hand-over still waits for the whole length.
TEST_F(AudioTest, IntroStartedPartWayStillHandsOverAfterItsWholeLength) {
    Clip start = ToneClip(3.0, "start");
    Clip loop = ToneClip(2.0, "loop");
    AudioController::PlayBackgroundAudio(start, loop, 2.3f);
    EXPECT_NEAR(Music()->Time(), 2.3f, 0.01f);
    // The 3 second clip begins at 2.3 and has 0.7 seconds left, so after 1.0 it is silent. The
    // hand-over is due at 3.0, which the next two seconds reach.
    StepSeconds(1.0);
    EXPECT_FALSE(Music()->IsPlaying()) << "the intro ran out";
    EXPECT_EQ(Music()->Clip(), start);
    StepSeconds(2.0);
    EXPECT_EQ(Music()->Clip(), loop);
    EXPECT_TRUE(Music()->IsPlaying());
}

TEST_F(AudioTest, ASecondStartBeforeTheIntroEndsStaysInCharge) {
    Clip otherStart = ToneClip(6.0, "other start");
    Clip otherLoop = ToneClip(2.0, "other loop");
    AudioController::PlayBackgroundAudio();
    const float intro = Library().MUSIC_MENU_START->Length();
    StepSeconds(1.0);
    AudioController::PlayBackgroundAudio(otherStart, otherLoop, 0);
    // The clock now stands at 1.0 plus the intro, past the first hand-over. The second one is due
    // at 1.0 + 6.0 = 7.0, and the next step ends at 7.1.
    StepSeconds(intro);
    EXPECT_EQ(Music()->Clip(), otherStart) << "the first start must not switch to its loop";
    StepSeconds(6.0 - intro + 0.1);
    EXPECT_EQ(Music()->Clip(), otherLoop);
    EXPECT_TRUE(Music()->Loop());
}

TEST_F(AudioTest, RestartingTheSameIntroTimesTheHandOverFromTheRestart) {
    AudioController::PlayBackgroundAudio();
    const float intro = Library().MUSIC_MENU_START->Length();
    StepSeconds(2.0);
    AudioController::PlayBackgroundAudio();
    // One second past the hand-over of the first start and one before that of the restart. Both
    // starts use the same clip, so comparing clips cannot tell a stale hand-over from the current
    // one.
    StepSeconds(intro - 1.0);
    EXPECT_EQ(Music()->Clip(), Library().MUSIC_MENU_START);
    EXPECT_TRUE(Music()->IsPlaying());
    StepSeconds(1.2);
    EXPECT_EQ(Music()->Clip(), Library().MUSIC_MENU_LOOP);
}

TEST_F(AudioTest, FadedOutMusicComesBackAtThePreferenceVolume) {
    engine::Prefs::SetFloat(AudioController::kMusicVolumeKey, 0.6f);
    AudioController::RefreshBackgroundVolume();
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.6f);

    AudioController::MuteBackgroundAudio(true);
    StepSeconds(0.1);
    EXPECT_GT(Music()->Volume(), 0.0f);
    EXPECT_LT(Music()->Volume(), 0.6f);
    StepSeconds(0.2);
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.0f);

    // The fade left the volume at 0, so the unmute has to fetch 0.6 from the preferences.
    AudioController::UnmuteBackgroundAudio();
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.6f);
    EXPECT_FALSE(Music()->Mute());
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.6f) << "no fade may carry on after the unmute";
}

TEST_F(AudioTest, MutingAtOnceKeepsTheVolumeForTheUnmute) {
    engine::Prefs::SetFloat(AudioController::kMusicVolumeKey, 0.8f);
    AudioController::RefreshBackgroundVolume();
    // Differs from the preference of 0.8 on purpose: 0.8 after the unmute would mean that the
    // preference had replaced the volume.
    Music()->SetVolume(0.5f);
    AudioController::MuteBackgroundAudio(false);
    EXPECT_TRUE(Music()->Mute());
    AudioController::UnmuteBackgroundAudio();
    EXPECT_FALSE(Music()->Mute());
    EXPECT_FLOAT_EQ(Music()->Volume(), 0.5f) << "an audible volume is left as it is";
}

TEST_F(AudioTest, BannerSoundPlaysAfterItsDelayAndStops) {
    Clip banner = ToneClip(1.0, "banner");
    engine::AudioSource* main = SourceOn("MainAudio");
    AudioController::PlayMainAudio(banner, true, 0.5f);
    // 0.3 is inside the delay of 0.5 and the 0.8 reached next is beyond it, so the clip has then
    // played for about 0.3 seconds.
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(main->Time(), 0.0f) << "still waiting out the delay";
    StepSeconds(0.5);
    EXPECT_GT(main->Time(), 0.0f);
    EXPECT_TRUE(main->Loop());
    AudioController::PauseMainAudio();
    EXPECT_FALSE(main->IsPlaying());
    AudioController::ResumeMainAudio();
    EXPECT_TRUE(main->IsPlaying());

    AudioController::StopMainAudio();
    EXPECT_FALSE(main->IsPlaying());
    EXPECT_FALSE(main->Loop());
    // The banner is started again so that the null clip has something to stop.
    AudioController::PlayMainAudio(banner, false, 0);
    AudioController::PlayMainAudio(nullptr, false, 0);
    EXPECT_FALSE(main->IsPlaying()) << "no clip just stops the banner sound";
}

TEST_F(AudioTest, ShopLoadingSoundPausesAndGoesOn) {
    engine::AudioSource* loading = SourceOn("ShopLoadingAudio");
    AudioController::PlayShopLoadingAudio();
    StepSeconds(0.5);
    EXPECT_TRUE(loading->IsPlaying());
    AudioController::StopShopLoadingAudio();
    EXPECT_FALSE(loading->IsPlaying());
    // A stop that rewound would give 0; the position has to stay near the 0.5 seconds played.
    EXPECT_GT(loading->Time(), 0.4f) << "paused where it was";
}

TEST_F(AudioTest, LoadAudioReadsTheFormatFromTheEndingAndNamesTheClipFileSafe) {
    const std::string wav = testsupport::MediaWav::Tone(22050, 1, 22050);
    // The ending .bin is read as WAV. 22050 samples at 22050 Hz last one second and the Ogg file
    // half a second, so the limit of 0.4 below holds for both.
    WriteFile(dataDir / "audio.bin", wav);
    WriteFile(dataDir / "a&b=c;d.wav", wav);
    ASSERT_EQ(testsupport::MediaSoundWriter::Write(
                  dataDir / "tune.ogg", testsupport::MediaSoundWriter::Kind::OggVorbis, 22050, 0.5),
              "");
    struct Case {
        std::string path;
        std::string name;
    };
    const std::string folder = dataDir.Path().string();
    for (const Case& c : std::vector<Case>{{folder + "/audio.bin", "audio.bin"},
                                           {folder + "/a&b=c;d.wav", "azbzczd.wav"},
                                           {folder + "/tune.ogg", "tune.ogg"},
                                           {"content://" + folder + "/audio.bin", "audio.bin"}}) {
        std::vector<Clip> handed = Load(c.path);
        ASSERT_EQ(handed.size(), 1u) << c.path;
        ASSERT_NE(handed[0], nullptr);
        EXPECT_EQ(handed[0]->Name(), c.name);
        EXPECT_GT(handed[0]->Length(), 0.4f);
    }
}

TEST_F(AudioTest, AFileThatCannotBeDecodedIsLoggedAndHandsNothing) {
    // Here audio.bin holds Ogg data. The format follows the ending, which stands for WAV, so the
    // decoding fails although the sound itself is good.
    ASSERT_EQ(testsupport::MediaSoundWriter::Write(
                  dataDir / "audio.bin", testsupport::MediaSoundWriter::Kind::OggVorbis, 22050, 0.5),
              "");
    WriteFile(dataDir / "noise.wav", "RIFF....WAVEjunk");
    const std::string folder = dataDir.Path().string();
    for (const char* name : {"audio.bin", "noise.wav", "missing.ogg"}) {
        engine::LogCapture log;
        const std::string path = folder + "/" + std::string(name);
        EXPECT_TRUE(Load(path).empty()) << name;
        EXPECT_EQ(log.Count("Failed to load audio at " + path), 1) << name;
    }
    engine::LogCapture log;
    EXPECT_TRUE(Load("content://" + folder + "/missing.ogg").empty());
    EXPECT_TRUE(log.Contains("Failed to load audio at file://" + folder + "/missing.ogg"))
        << "the error names the address the file was asked for at";
}

// A library whose layout names a sound that is not there, on its own assets root.
class AudioMissingClipTest : public testsupport::EngineFixture {
protected:
    AudioMissingClipTest() : EngineFixture(1080, 1920, testsupport::OwnAssets{}) {}
};

TEST_F(AudioMissingClipTest, AMissingClipPlaysNothingAndIsLoggedOnce) {
    engine::ComponentRegistry::Register<AudioController>();
    engine::ComponentRegistry::Register<AudioLibrary>();
    // The layout names one sound that does not exist and leaves the other clips out; both cases
    // are logged while loading.
    assets->Write("layouts/sound.json", R"({"root": {"components": [
        {"$type": "AudioController", "soundEffects": "Effects"},
        {"$type": "AudioLibrary", "HOVER_BUTTON": "sounds/gone.ogg"}],
      "children": [{"name": "Effects", "components": [{"$type": "AudioSource"}]}]}})");
    engine::LogCapture log;
    std::unique_ptr<engine::Node> root = engine::Layouts::Load("layouts/sound.json");
    ASSERT_NE(root, nullptr);
    // Found before root is moved into the scene, because root is null afterwards. The node itself
    // stays where it is, so the pointer remains good.
    engine::Node* effects = root->Find("Effects");
    Scene().Root()->Adopt(std::move(root));
    Step();
    ASSERT_NE(AudioLibrary::_instance, nullptr);
    EXPECT_EQ(AudioLibrary::_instance->HOVER_BUTTON, nullptr);
    EXPECT_EQ(log.Count("\"HOVER_BUTTON\": no sound at"), 1);
    EXPECT_EQ(log.Count("no clip for CLICK_WARNING"), 1) << "a clip the layout leaves out is named too";

    // Three plays of a null clip must add no log line, or hovering over buttons would fill the
    // log.
    const std::size_t linesAfterLoading = log.Lines().size();
    for (int hover = 0; hover < 3; ++hover)
        AudioController::PlaySoundEffect(AudioLibrary::_instance->HOVER_BUTTON);
    Step();
    EXPECT_FALSE(effects->GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_EQ(log.Lines().size(), linesAfterLoading);
}

}  // namespace
