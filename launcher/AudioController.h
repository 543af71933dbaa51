#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class AudioSource;
template <class T>
class Tweener;
}  // namespace engine

namespace quilby {

// The launcher's sound on four sources: interface effects (one-shots that may overlap), the open
// channel's banner sound, the menu music (an intro that hands over to an endless loop) and the shop's
// loading sound. It also turns sound files picked on the phone into clips.
class AudioController : public engine::ComponentOf<AudioController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "AudioController";
    static inline AudioController* _instance = nullptr;

    using Clip = std::shared_ptr<engine::AudioClip>;
    using ClipAction = std::function<void(const Clip&)>;

    // The preference the music's volume follows, and its default.
    static constexpr const char* kMusicVolumeKey = "MusicVolume";
    static constexpr float kDefaultMusicVolume = 1.0f;
    static constexpr float kMuteFadeDuration = 0.25f;

    // Reads "MusicVolume" again and gives the music that volume.
    static void RefreshBackgroundVolume();
    static void PlaySoundEffect(const Clip& audioClip);
    // Stops the banner sound; with a clip, plays it after delay seconds, looping when asked.
    static void PlayMainAudio(const Clip& audioClip, bool shouldLoop = false, float delay = 0);
    static void StopMainAudio();
    static void PauseMainAudio();
    static void ResumeMainAudio();
    // With fade the music's volume slides to 0; without, the music is muted at once.
    static void MuteBackgroundAudio(bool fade);
    // Brings a faded-out music back to the preference's volume and unmutes it.
    static void UnmuteBackgroundAudio();
    // Plays startClip from startingPoint seconds, then loopClip for ever. Without a start clip the menu's
    // own intro and loop play, after the start jingle.
    static void PlayBackgroundAudio(Clip startClip = nullptr, Clip loopClip = nullptr,
                                    float startingPoint = 0);
    static void PlayShopLoadingAudio();
    static void StopShopLoadingAudio();
    // Decodes a sound file whole (".wav" and ".bin" as WAV, ".mp3", ".ogg", else by its content) and
    // hands the clip, named after the file, to action. A file that cannot be read or decoded is logged
    // and action is not called.
    static void LoadAudio(std::string path, ClipAction action);
    // The same decode on the calling thread (any thread): the named clip, or null, logged.
    static Clip DecodeSound(const std::string& path);

    float DefaultBackgroundVolume() const { return defaultBackgroundVolume_; }

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static AudioController* Instance(const char* operation);
    // The source an operation plays on, or null (logged) when the scene does not give it.
    static engine::AudioSource* Source(const char* operation, const engine::Ref<engine::AudioSource>& source);
    engine::Routine PlayBackgroundAudioRoutine(Clip startClip, Clip loopClip, float startingPoint);
    engine::Routine LoadAudioRoutine(std::string path, ClipAction action);
    void KillMusicFade();

    engine::Ref<engine::AudioSource> soundEffects_;
    engine::Ref<engine::AudioSource> mainAudio_;
    engine::Ref<engine::AudioSource> backgroundAudio_;
    engine::Ref<engine::AudioSource> shopLoadingAudio_;
    float defaultBackgroundVolume_ = kDefaultMusicVolume;
    std::shared_ptr<engine::Tweener<float>> musicFade_;
    engine::RoutineHandle musicRoutine_;
};

}  // namespace quilby
