#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/Animation.h"
#include "animations/LayerMedia.h"
#include "engine/media/GifAnimation.h"

namespace engine {
class GifCanvas;
class Node;
class Texture;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// One layer of an animation document: its media, where and how it starts, when it exists, and its
// effects. A layer owns its effects and its picture.
class AnimatedImage : public HasOptions {
public:
    static constexpr const char* kBackgroundName = "Background";
    static constexpr int kBackgroundLayer = -100;
    static constexpr const char* kCloneFolder = "ImageClones";
    static constexpr const char* kCloneFileName = "imageclone.json";

    AnimatedImage() = default;
    AnimatedImage(const AnimatedImage&) = delete;
    AnimatedImage& operator=(const AnimatedImage&) = delete;
    ~AnimatedImage();

    // Takes the effect, points it at this layer and appends it.
    Animation& AddAnimation(std::unique_ptr<Animation> animation);
    // Removes (and ends) the effect; false when it is not on this layer.
    bool DeleteAnimation(const Animation* animation);
    // Back to a neutral start: no offset, turn or scale, layer 0, the whole timeline, normal speed, white,
    // and no effects. Media and the enabled, freeze and refresh switches stay.
    void Reset();

    // The media of the layer from a package unpacked into extracted. A still picture is decoded on the
    // calling thread (a picture that cannot be read shows the "missing" placeholder); a GIF's frames are
    // decoded here too; a video is opened when it is shown.
    void SetupImage(const std::filesystem::path& extracted);
    // The media of the layer from a package unpacked into extracted, checked and remembered but not
    // decoded: a picture or GIF keeps its file's length and hash (mediaSource) and is decoded when its
    // document is needed (finishedLoading stays false until then). A file that cannot be read shows the
    // "missing" placeholder at once.
    void PrepareImage(const std::filesystem::path& extracted);
    // The layer waits for its picture or GIF to be decoded from mediaSource.
    bool NeedsDecode() const { return !finishedLoading && mediaSource.has_value(); }
    // Main thread: what decoding mediaSource gave becomes the layer's picture or GIF frames.
    void ApplyDecoded(LayerMedia::Decoded decoded);
    // Lets go of media that can be decoded again from mediaSource (never an edited picture, nor a GIF
    // picked since); false when the layer keeps what it holds.
    bool DropDecodedMedia();
    // The memory the layer's decoded media takes.
    std::size_t DecodedBytes() const;
    // Decodes the GIF at videoPath into frames with their delays; a file that breaks keeps the frames
    // read before the break.
    void LoadGif();
    // New media for the layer, from a file of the user's: a still picture decoded from sourcePath (saved
    // back as that file's bytes while unchanged), a GIF decoded at once (false when it has no frame), or
    // a video read when it plays. The layer is shown again with it.
    void SetStillPicture(std::shared_ptr<engine::Texture> texture, const std::string& sourcePath);
    bool SetGif(const std::string& path);
    void SetVideo(const std::string& path);
    // Writes the layer's media into a package's work folder; false, logged, when it could not.
    bool SaveImage(const std::filesystem::path& folder) const;
    // What the editor shows for the layer: the video placeholder, a GIF's first frame, or the picture.
    std::shared_ptr<engine::Texture> GetThumbnail() const;
    bool HasGifFrames() const { return gifAnimation && !gifAnimation->Empty(); }
    std::size_t GifFrameCount() const { return gifAnimation ? gifAnimation->frames.size() : 0; }
    // The still picture is the one decoded from picturePath (or its placeholder), unchanged: saving
    // copies that file's bytes, so a picture decoded scaled down keeps its full size.
    bool IsPictureAsRead() const;

    // One frame of playback: puts the layer on screen when its window begins, takes it off when it ends
    // (or the icon loop starts again, when it refreshes after the end), and steps its effects, GIF frames
    // and videos while it is shown.
    void Update();
    // Puts the layer on screen: one display object per place its document is shown.
    void Summon();
    // Takes the layer off the screen: every effect stopped (active or not) and every display object
    // destroyed. The layer containers stay.
    void Destroy();
    // Inside its window at the document's time (a negative time is no time at all).
    bool IsInTime() const;
    float GetTimelineTime() const;
    // The speed of its GIF or video; 0 for speeds at or below 0.
    float GetPlaybackSpeed() const { return playbackSpeed > 0 ? playbackSpeed : 0; }
    void Pause();
    void Resume();

    // What the editor shows for a layer; icon-only and GIF- or video-only switches where they apply.
    OptionList GetOptions() override;

    // The media's own file name: the source file's for a GIF or video, imageName otherwise.
    std::string GetFileName() const;
    float GetDuration() const { return endTime - startTime; }
    const engine::Lifetime& GetLifetime() const { return lifetime_; }

    // A copy made through the stored form (written to and read back from a time-stamped folder under
    // serializeFolder), with the runtime paths and its own copy of the picture. The copy belongs to no
    // document yet. Null, with a logged error, when the stored form cannot be read back.
    std::unique_ptr<AnimatedImage> DeepClone(const std::filesystem::path& serializeFolder) const;

    // The owning document; kept by the document.
    ChannelAnimation* channelAnimation = nullptr;
    std::shared_ptr<engine::Texture> image;
    std::optional<std::string> imageName;
    bool enabled = true;
    bool freezeLastFrame = false;
    bool refreshAfterEnd = true;
    bool isIcon = false;
    float playbackSpeed = 1;
    bool isVideo = false;
    // Full path of a GIF or video file.
    std::string videoPath;
    bool isGif = false;
    bool finishedLoading = false;
    // The extraction folder the layer was loaded from.
    std::string decompPath;
    int layer = 0;
    std::vector<std::unique_ptr<Animation>> animationList;
    float startTime = 0;
    // Negative: never ends.
    float endTime = -1;
    glm::vec4 initialColor{1, 1, 1, 1};
    glm::vec3 initialLocalPosition{0, 0, 0};
    glm::vec3 initialLocalScale{1, 1, 1};
    // Euler degrees.
    glm::vec3 initialLocalRotation{0, 0, 0};

    // Runtime, never stored: the display objects (one per place the layer is shown), whether the layer
    // is on screen, the document time of the last step, and a GIF's frames (indexed, composed by each
    // display object) with the delays they play at.
    EffectHolders holders;
    bool isActive = false;
    float previousTime = -1;
    std::shared_ptr<const engine::GifAnimation> gifAnimation;
    std::vector<float> gifFrameDelays;
    // Runtime: the file the still picture was read from, and what it was read as.
    std::string picturePath;
    std::weak_ptr<engine::Texture> pictureAsRead;
    // Runtime: the picture or GIF file the layer decodes from, as it was when its package was loaded.
    std::optional<LayerMedia::Source> mediaSource;
    // Runtime: a video's size as its file's header declares it, read when the layer is first summoned.
    std::optional<glm::ivec2> videoSize;

private:
    void ReleaseHolders();
    std::string DocumentName() const;
    bool IsIconLayer() const;
    void StepHolders(float time);
    void ShowContent(engine::Node& node);
    // The element of a video layer: the stream's declared size (the template's unit square when the file
    // declares none).
    glm::vec2 VideoElementSize();
    // A fade-in of this layer is inside its window now: the layer starts transparent.
    bool StartsFadingIn(float time) const;

    engine::Lifetime lifetime_;
};

}  // namespace quilby
