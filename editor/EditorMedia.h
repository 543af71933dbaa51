#pragma once

#include <memory>
#include <string>

#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioClip;
class Node;
class Text;
}  // namespace engine

namespace quilby {

class AnimatedImage;
class EditorController;

// The editor's media: the selector row of the layer being edited (a picture, a GIF or a video), the
// banner's sound row, the pickers they open, and what a picked file does to the layer or the document.
// A picker's answer applies to the layer or document the editor holds when it arrives. The editor owns
// it and runs its routines.
class EditorMedia {
public:
    static constexpr float kPickerDelaySeconds = 0.1f;
    static constexpr const char* kImageSelectorTemplate = "ImageSelector";
    static constexpr const char* kVideoSelectorTemplate = "VideoSelector";
    static constexpr const char* kAudioTemplate = "AudioSelector";
    static constexpr const char* kAnimationEditTemplate = "EffectsRow";
    static constexpr const char* kMediaFailedPopup = "popup.mediafailed";
    static constexpr const char* kDeleteAudioPopup = "popup.deleteaudio";

    // From the owner's Awake: the owner becomes the behaviour the pickers' routines run on.
    void Awake(EditorController& editor);

    // The first row of IMAGE_EDIT (a picker opens by itself for a layer without media yet); the effects
    // row goes last, with AddEffectsRow.
    void SetupImageOptions();
    void SetupVideoOptions();
    void AddEffectsRow();
    // The sound row of a banner's document menu.
    void SpawnAudioButton();

    void RequestNewImage();
    void RequestNewVideo();
    void RequestNewAudio();
    // A picked file for the current layer; an empty path does nothing.
    void SetImage(const std::string& path);
    void SetVideo(const std::string& path);
    // A decoded sound for the document; nothing when the sound row is gone.
    void OnAudioLoaded(const std::shared_ptr<engine::AudioClip>& clip, const std::string& path);
    void RemoveAudio();

    engine::Text* CurrentImageName() const { return currentImageName_.Get(); }
    engine::Text* CurrentAudioName() const { return currentAudioName_.Get(); }

private:
    EditorController& Editor() const { return *running_.editor; }
    engine::Routine RequestNewImageRoutine();
    engine::Routine RequestNewVideoRoutine();
    engine::Routine RequestNewAudioRoutine();
    void ShowSelectorPicture(AnimatedImage& layer);
    // The layer keeps what it had; the user hears why.
    static void ReportUnreadable(const std::string& path, const std::string& why);

    struct Running {
        EditorController* editor = nullptr;
    };
    engine::FreshOnCopy<Running> running_;
    engine::Ref<engine::Text> currentImageName_;
    engine::Ref<engine::Text> currentAudioName_;
    engine::Ref<engine::Node> imageSelector_;
};

}  // namespace quilby
