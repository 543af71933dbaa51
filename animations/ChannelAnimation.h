#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimatedImage.h"
#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "animations/DateTime.h"
#include "animations/DocumentMedia.h"
#include "animations/HasOptions.h"
#include "animations/OnlineInfo.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
}

namespace quilby {

class Channel;

// An animation document: an icon that loops on a tile or a banner that plays when a channel opens.
// It owns its background and its layers, and keeps their back references to it.
class ChannelAnimation : public HasOptions {
public:
    static constexpr float kDefaultDuration = 5;
    static constexpr float kIconStageSize = 1024;
    static constexpr float kBackgroundDepth = 1000;

    explicit ChannelAnimation(CHANNELTYPE type);
    ChannelAnimation(const ChannelAnimation&) = delete;
    ChannelAnimation& operator=(const ChannelAnimation&) = delete;

    // The size a document of this kind fills: the design space for a banner, a square for an icon.
    static glm::vec3 StageScale(CHANNELTYPE type);

    // The name typed in the editor while it waits for a save, else the stored name.
    std::string LatestName() const;
    // The name, an icon's loop length, the background colour and a banner's sound looping.
    OptionList GetOptions() override;
    // id = now, in Unix milliseconds (UTC).
    void CreateID();
    // A fresh white background layer that fills the stage, far behind every other layer.
    void SetupBackground();

    // A brand-new document: "New ICON" or "New BANNER", a fresh id, edited now, a white background.
    void RunFirstSetup();

    // The document's time on its clock: a banner's is the channel clock; an icon loops on the icon clock
    // (or on the channel clock on the preview stage) every duration seconds. Negative when the clock is
    // frozen or the loop has no length: nothing of the document is shown then.
    float GetTimelineTime() const;
    // One frame of playback: every layer in order, then the background; nothing until its media is in.
    void Update();
    // Takes every layer and the background off the screen.
    void Stop();
    void Pause();
    void Resume();
    // The sound as the main audio, looping when the document asks; a sound still decoding plays once in.
    void PlayAudio() const;
    // A banner's sound decoded from path (copied into the package when saved), or none.
    void SetAudio(std::shared_ptr<engine::AudioClip> clip, const std::string& path);
    void ClearAudio();

    AnimatedImage& AddImage(std::unique_ptr<AnimatedImage> image);
    // False when the layer is not one of this document's.
    bool DeleteImage(const AnimatedImage* image);
    void ClearImages();
    // Every layer (the background aside) has finished loading its media.
    bool FinishedLoading() const;

    // The media of a package unpacked into extracted: every layer's picture, GIF or video (pictures are
    // decoded on the calling thread, which may be the loading worker); the sound is not loaded here.
    void SetupImages(const std::filesystem::path& extracted);
    // The media of a package unpacked into extracted, checked but left to decode when the document is
    // first needed (see DocumentMedia); the sound is not loaded here.
    void PrepareImages(const std::filesystem::path& extracted);
    // Main thread: true once every layer's media is decoded; until then it is being decoded on the
    // worker pool, and playback shows nothing of the document.
    bool RequestMedia();
    // Decodes what the layers still miss on the calling thread.
    void DecodeMediaNow();
    DocumentMedia& Media() { return *media_; }
    // The package's sound file, left to decode with the media.
    void FindAudio(const std::filesystem::path& extracted);
    // The first of audio.wav, audio.bin, audio.mp3 and audio.ogg in the folder.
    static std::optional<std::filesystem::path> FindAudioName(const std::filesystem::path& extracted);
    // Writes every layer's media, and the sound as "audio" with its own extension, into a package's work
    // folder. False, logged, at the first file that could not be written.
    bool SaveImages(const std::filesystem::path& folder) const;
    bool SaveAudio(const std::filesystem::path& folder) const;
    // Writes the package (renamed when a new name waits) and, unless it is a copy, the channels that
    // show it, since their files name the package. False, logged, when the package was not written.
    bool Save(bool asCopy);

    // What loading a stored document needs once the document is whole: back references to it, and the
    // background fitted to this screen's stage (whatever size it was stored with).
    void FixUpAfterReading();

    // The package this document came from or was last saved as, else the one it would be saved as.
    std::string GetImportedFileName() const;
    // kind_name_id.zip, e.g. banner_mygame_1709644029123.zip.
    std::string GetCurrentFileName() const;
    // The name made file-safe, lower case and without spaces.
    std::string GetValidFileName() const;
    AnimationBasicInfo GetBasicInfo() const;
    bool IsOnlineAnimation() const { return onlineInfo.has_value(); }

    const engine::Lifetime& GetLifetime() const { return lifetime_; }

    const CHANNELTYPE type;
    std::optional<std::string> name;
    // Not stored: the editor's pending name, and the package file name.
    std::string requestedNewName;
    std::string importedFileName;
    std::vector<std::unique_ptr<AnimatedImage>> images;
    std::unique_ptr<AnimatedImage> background;
    std::int64_t id = -1;
    DateTime lastEdited{};
    // Loop length of an icon, in seconds.
    float duration = kDefaultDuration;
    bool shouldLoopAudio = false;
    // Not stored: the sound decoded, and the file it came from (saved with the package).
    std::shared_ptr<engine::AudioClip> audioClip;
    std::string audioPath;
    // Not stored here: a downloaded document's identity comes from its own file.
    std::optional<OnlineInfo> onlineInfo;
    // Loaded from the download folder for a preview.
    bool isTemp = false;
    // Not stored: the placed channels whose icon or banner this document is; the channels keep it. A
    // channel leaves the list as it goes; one gone any other way reads null.
    std::vector<engine::Ref<Channel>> linkedChannels;
    // The channels of linkedChannels still there, in order.
    std::vector<Channel*> LiveLinkedChannels() const;

private:
    engine::Lifetime lifetime_;
    std::unique_ptr<DocumentMedia> media_;
};

}  // namespace quilby
