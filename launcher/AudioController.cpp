/*
 * Plays sounds through four audio sources, for effects, the main banner sound, background music
 * and shop loading, and loads sound files on request. The static calls look up the one registered
 * controller and then the source they need, and do nothing when either is missing. Music calls
 * share the stored default volume, the running fade and the running intro routine, so each ends
 * the earlier fade or routine it would clash with. Loading goes from LoadAudio through a routine
 * to DecodeSound on a worker, and the finished clip is handed to the caller's action.
 */
#include "launcher/AudioController.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "animations/StaticUtils.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Worker.h"
#include "engine/media/AudioClip.h"
#include "engine/playback/AudioSource.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/Tweens.h"
#include "launcher/AudioLibrary.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

constexpr std::string_view kContentScheme = "content://";
constexpr std::string_view kFileScheme = "file://";
// Below this the music counts as faded out, and unmuting brings its volume back.
constexpr float kAudibleVolume = 0.1f;

bool RunsOnPhone() {
#ifdef __ANDROID__
    return true;
#else
    return false;
#endif
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
    // Keeps the iterator arithmetic below from stepping before the start of a text shorter than
    // the ending.
    if (text.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<std::ptrdiff_t>(ending.size()),
                      [](char a, char b) {
                          // The cast matters because tolower is undefined for negative values,
                          // which a plain char can hold for bytes outside ASCII.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Banner sounds keep their file as "audio.bin" in packages, which holds WAV bytes.
engine::AudioClip::Format FormatOf(std::string_view path) {
    using Format = engine::AudioClip::Format;
    // Only the ending of the path decides, in upper or lower case; the bytes are not looked at.
    // Any other ending gives Unknown, which is still passed on to the decoder.
    if (EndsWithIgnoringCase(path, ".wav") || EndsWithIgnoringCase(path, ".bin")) return Format::Wav;
    if (EndsWithIgnoringCase(path, ".mp3")) return Format::Mp3;
    if (EndsWithIgnoringCase(path, ".ogg")) return Format::Ogg;
    return Format::Unknown;
}

// The address the picked file is requested at: pickers hand out content addresses, which are read as
// files, and on the phone every local request needs its scheme.
std::string LocalAddressOf(std::string path) {
    for (std::size_t at = path.find(kContentScheme); at != std::string::npos;
         at = path.find(kContentScheme, at + kFileScheme.size())) {
        path.replace(at, kContentScheme.size(), kFileScheme);
    }
    if (RunsOnPhone() && !path.starts_with(kFileScheme)) path.insert(0, kFileScheme);
    return path;
}

std::optional<std::string> ReadLocalFile(std::string_view address) {
    if (address.starts_with(kFileScheme)) address.remove_prefix(kFileScheme.size());
    return engine::ReadWholeFile(std::filesystem::path(address));
}

// Reads and decodes one file off the main thread; any failure gives no clip.
struct DecodeJob {
    std::string address;
    engine::AudioClip::Format format;

    std::shared_ptr<engine::AudioClip> operator()() const {
        try {
            std::optional<std::string> bytes = ReadLocalFile(address);
            // An unreadable file gives null without a message here; DecodeSound logs every null
            // result, whatever its cause.
            if (!bytes) return nullptr;
            return engine::AudioClip::Decode(*bytes, format);
        } catch (const std::exception& error) {
            engine::Log::Error("Decoding the sound at " + address + " failed: " + error.what());
            return nullptr;
        }
    }
};

// Accepts both kinds of slash, so "music/a.wav" and "music\a.wav" both give "a.wav". A path
// without a slash is returned whole.
std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// May return null, so callers test the result before using it. The operation is the name of the
// calling method.
AudioController* AudioController::Instance(const char* operation) {
    return SingleInstance<AudioController>::Require(operation);
}

// Turns a reference into a usable pointer, or logs which operation lacked its source and returns
// null; callers then skip the playback.
engine::AudioSource* AudioController::Source(const char* operation,
                                             const engine::Ref<engine::AudioSource>& source) {
    engine::AudioSource* found = source.Get();
    if (!found)
        engine::Log::Warning(std::string("AudioController.") + operation + ": the sound source is missing");
    return found;
}

void AudioController::Awake() {
    if (!SingleInstance<AudioController>::Claim(this)) return;
}

// Runs in Start and not in Awake because the refresh goes through Instance, which needs the claim
// made in Awake.
void AudioController::Start() {
    RefreshBackgroundVolume();
}

void AudioController::OnDestroy() {
    // A controller that did not hold the claim leaves here. Fades are started on the registered
    // instance, so only that one has a fade to end.
    if (!SingleInstance<AudioController>::Release(this)) return;
    KillMusicFade();
}

void AudioController::ReadProperties(const engine::PropertyReader& reader) {
    soundEffects_ = reader.ComponentRef<engine::AudioSource>("soundEffects");
    mainAudio_ = reader.ComponentRef<engine::AudioSource>("mainAudio");
    backgroundAudio_ = reader.ComponentRef<engine::AudioSource>("backgroundAudio");
    shopLoadingAudio_ = reader.ComponentRef<engine::AudioSource>("shopLoadingAudio");
}

void AudioController::RemapReferences(const engine::CloneMap& map) {
    soundEffects_ = map.Remap(soundEffects_);
    mainAudio_ = map.Remap(mainAudio_);
    backgroundAudio_ = map.Remap(backgroundAudio_);
    shopLoadingAudio_ = map.Remap(shopLoadingAudio_);
}

// Reads the saved music volume and limits it to 0 to 1, so a stored 1.4 becomes 1. The value is
// remembered even when the music source is missing, because UnmuteBackgroundAudio restores from
// it.
void AudioController::RefreshBackgroundVolume() {
    AudioController* self = Instance("RefreshBackgroundVolume");
    if (!self) return;
    self->defaultBackgroundVolume_ =
        std::clamp(engine::Prefs::GetFloat(kMusicVolumeKey, kDefaultMusicVolume), 0.0f, 1.0f);
    if (engine::AudioSource* music = Source("RefreshBackgroundVolume", self->backgroundAudio_))
        music->SetVolume(self->defaultBackgroundVolume_);
}

// A missing clip is named once when the library is made; playing it is silent so that hovers do not
// fill the log.
void AudioController::PlaySoundEffect(const Clip& audioClip) {
    AudioController* self = Instance("PlaySoundEffect");
    if (!self || !audioClip) return;
    if (engine::AudioSource* effects = Source("PlaySoundEffect", self->soundEffects_))
        effects->PlayOneShot(audioClip);
}

// Stops the old sound before looking at the new clip, so passing no clip simply silences the
// banner. Loop and clip are set before the delayed start, which then plays the new sound with the
// right setting.
void AudioController::PlayMainAudio(const Clip& audioClip, bool shouldLoop, float delay) {
    AudioController* self = Instance("PlayMainAudio");
    if (!self) return;
    engine::AudioSource* banner = Source("PlayMainAudio", self->mainAudio_);
    if (!banner) return;
    banner->Stop();
    if (!audioClip) return;
    banner->SetLoop(shouldLoop);
    banner->SetClip(audioClip);
    banner->PlayDelayed(delay);
}

void AudioController::StopMainAudio() {
    AudioController* self = Instance("StopMainAudio");
    if (!self) return;
    if (engine::AudioSource* banner = Source("StopMainAudio", self->mainAudio_)) {
        banner->Stop();
        // Clears the loop setting as well, so it does not linger on the source; PlayMainAudio sets
        // it anew for each clip.
        banner->SetLoop(false);
    }
}

void AudioController::PauseMainAudio() {
    AudioController* self = Instance("PauseMainAudio");
    if (!self) return;
    if (engine::AudioSource* banner = Source("PauseMainAudio", self->mainAudio_)) banner->Pause();
}

// Continues what PauseMainAudio held. Neither of the two touches the clip or its loop setting.
void AudioController::ResumeMainAudio() {
    AudioController* self = Instance("ResumeMainAudio");
    if (!self) return;
    if (engine::AudioSource* banner = Source("ResumeMainAudio", self->mainAudio_)) banner->UnPause();
}

void AudioController::KillMusicFade() {
    if (!musicFade_) return;
    musicFade_->Kill();
    musicFade_.reset();
}

// Silences the music in one of two ways: at once through the mute flag, or gradually by taking the
// volume to 0 without setting the flag. An earlier fade is ended first in both cases, so that it
// does not go on changing the volume.
void AudioController::MuteBackgroundAudio(bool fade) {
    AudioController* self = Instance("MuteBackgroundAudio");
    if (!self) return;
    engine::AudioSource* music = Source("MuteBackgroundAudio", self->backgroundAudio_);
    if (!music) return;
    self->KillMusicFade();
    if (!fade) {
        music->SetMute(true);
        return;
    }
    engine::Ref<engine::AudioSource> ref(music);
    // Both functions test the reference at each step, because the source can disappear while the
    // fade runs.
    self->musicFade_ = engine::Tweens::To([ref] { return ref ? ref->Volume() : 0.0f; },
                                          [ref](float volume) {
                                              if (ref) ref->SetVolume(volume);
                                          },
                                          0.0f, kMuteFadeDuration);
    if (self->musicFade_) self->musicFade_->SetTarget(*music);
}

// A fade still running would take the music away again, so it ends here.
void AudioController::UnmuteBackgroundAudio() {
    AudioController* self = Instance("UnmuteBackgroundAudio");
    if (!self) return;
    engine::AudioSource* music = Source("UnmuteBackgroundAudio", self->backgroundAudio_);
    if (!music) return;
    self->KillMusicFade();
    // Undoes both kinds of mute. A finished fade leaves the volume at 0, below the 0.1 threshold,
    // so the saved volume returns; after an instant mute the volume was never lowered, and
    // clearing the flag is enough.
    if (music->Volume() < kAudibleVolume) music->SetVolume(self->defaultBackgroundVolume_);
    music->SetMute(false);
}

void AudioController::PlayBackgroundAudio(Clip startClip, Clip loopClip, float startingPoint) {
    AudioController* self = Instance("PlayBackgroundAudio");
    if (!self) return;
    // No start clip means the menu music: both clips then come from the library, replacing any
    // loop clip that was passed, and the jingle plays on the effects source beside the music.
    if (!startClip) {
        AudioLibrary* library = AudioLibrary::_instance;
        if (!library) {
            engine::Log::Warning("AudioController.PlayBackgroundAudio: no audio library for the menu music");
            return;
        }
        PlaySoundEffect(library->MENU_START_JINGLE);
        startClip = library->MUSIC_MENU_START;
        loopClip = library->MUSIC_MENU_LOOP;
    }
    // The earlier routine may still be waiting for its intro to end, and would otherwise go on to
    // its own loop clip during the new music.
    if (self->musicRoutine_) self->StopRoutine(self->musicRoutine_);
    self->musicRoutine_ = self->StartRoutine(
        self->PlayBackgroundAudioRoutine(std::move(startClip), std::move(loopClip), startingPoint));
}

// The intro hands over after its whole length, wherever it started; a later start that changed the
// clip in the meantime keeps the music.
engine::Routine AudioController::PlayBackgroundAudioRoutine(Clip startClip, Clip loopClip,
                                                            float startingPoint) {
    engine::AudioSource* music = Source("PlayBackgroundAudio", backgroundAudio_);
    // The clips are taken by value, so the routine keeps them alive across its wait.
    if (!music || !startClip) co_return;
    music->SetLoop(false);
    music->SetClip(startClip);
    music->Play();
    music->SetTime(startingPoint);
    co_await engine::WaitForSeconds(startClip->Length());
    // The source is fetched again because it may have gone during the wait. With no loop clip the
    // routine ends here, and the intro plays just once.
    music = backgroundAudio_.Get();
    if (!music || music->Clip() != startClip || !loopClip) co_return;
    music->SetClip(loopClip);
    music->SetLoop(true);
    music->Play();
}

void AudioController::PlayShopLoadingAudio() {
    AudioController* self = Instance("PlayShopLoadingAudio");
    if (!self) return;
    if (engine::AudioSource* loading = Source("PlayShopLoadingAudio", self->shopLoadingAudio_))
        loading->Play();
}

// Holds the sound with Pause, not Stop; PlayShopLoadingAudio starts it again with Play.
void AudioController::StopShopLoadingAudio() {
    AudioController* self = Instance("StopShopLoadingAudio");
    if (!self) return;
    if (engine::AudioSource* loading = Source("StopShopLoadingAudio", self->shopLoadingAudio_))
        loading->Pause();
}

// Without a controller there is nothing to run the routine, so the action is not called.
void AudioController::LoadAudio(std::string path, ClipAction action) {
    AudioController* self = Instance("LoadAudio");
    if (self) self->StartRoutine(self->LoadAudioRoutine(std::move(path), std::move(action)));
}

// The file is read and decoded on a worker so that a long sound does not hold up the frame.
engine::Routine AudioController::LoadAudioRoutine(std::string path, ClipAction action) {
    // The worker gets its own copy of the path and calls a static method, so it touches no member
    // of the controller.
    engine::Task<Clip> decoding = engine::Worker::Run([path] { return DecodeSound(path); });
    Clip clip = co_await decoding;
    // The action runs only for a decoded clip. A failure reaches the log but not the caller, so
    // code that waits for the action must allow for it not coming.
    if (clip && action) action(clip);
}

// Reads from the rewritten address but takes the format and the clip's name from the path as
// given. The name is the cleaned file name without its folders, and it is set only once decoding
// has succeeded.
AudioController::Clip AudioController::DecodeSound(const std::string& path) {
    const std::string address = LocalAddressOf(path);
    Clip clip = DecodeJob{address, FormatOf(path)}();
    if (!clip) {
        engine::Log::Error("Failed to load audio at " + address);
        return nullptr;
    }
    clip->SetName(StaticUtils::SanitizeString(FileNameOf(path)));
    return clip;
}

}  // namespace quilby
