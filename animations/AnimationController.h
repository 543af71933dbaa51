#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class Text;
class Texture;
}  // namespace engine

namespace quilby {

class AnimatedImage;
class ChannelAnimation;

// Plays the animation documents. Two clocks: the icon clock every icon on the home grid loops on, and
// the channel clock of the one banner that is open (or of the document on the preview stage). Each frame
// it moves the clocks on and steps the current document and every icon document once.
class AnimationController : public engine::ComponentOf<AnimationController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "AnimationController";
    static inline AnimationController* _instance = nullptr;
    // The edge of the square an icon layer shows the app's icon in.
    static constexpr float kAppIconSize = 512;
    // Icons are stepped, and so decoded, on the page on screen and this many pages either side.
    static constexpr int kDecodedPageDistance = 1;

    // Stops the current document (its layers leave the screen) and makes this one (or none) current.
    static void ChangeCurrentAnimation(ChannelAnimation* animation);
    // Runs the channel clock from 0 and plays the current document's sound as the main audio.
    static void RestartChannelAnimation(bool stopCurrentAnim = true);
    // Stops the channel clock at 0.
    static void FreezeChannelTimer();
    // Runs the channel clock from 0 and lifts a pause.
    static void UnfreezeChannelTimer();
    static void ResetChannelTimer();
    // Stops the icon clock at -1 and takes every icon off its tile.
    static void FreezeGlobalTimer();
    // Runs the icon clock from 0; every icon is built again from its beginning.
    static void RestartIconAnimations();
    // Everything stands still: both clocks, the stepping, the main audio and the current document's
    // tweens, scrolls and videos.
    static void Pause();
    static void Resume();
    static bool IsPaused();
    static bool IsGlobalTimerRunning();
    static ChannelAnimation* CurrentChannelAnimation();

    // The clocks, in seconds; the icon clock reads -1 while frozen (and without a controller). Kept in
    // double: a float clock stops advancing after about a day and a half of frames.
    static double GlobalTimer();
    static double ChannelTimer();
    // The document playing on the preview stage, if any, and whether it is this one.
    static ChannelAnimation* PreviewStageAnimation();
    static bool IsOnPreviewStage(const ChannelAnimation& animation);

    // The layer containers the layer must appear in, one per place its document is shown, made when
    // missing and kept in ascending order of their numbers. Places that do not exist are left out.
    // The list is reused by the next call.
    static const std::vector<engine::Node*>& GetOrAddParents(const AnimatedImage& image);
    // A new display object (a raw image with an AnimationHolder) in the container; null without a
    // controller or template.
    static engine::Node* MakeDisplayObject(engine::Node* container);

    // The placeholders: the app icon on the preview stage, the thumbnail of video layers, and the
    // picture of a still image that could not be read. Null without a controller.
    static std::shared_ptr<engine::Texture> IconDefaultTexture();
    static std::shared_ptr<engine::Texture> VideoDefaultTexture();
    static std::shared_ptr<engine::Texture> MissingDefaultTexture();

    // The timer text for a timeline time: whole seconds, ".", two digits of hundredths, truncated.
    static std::string FormatTimer(float seconds);

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static AnimationController* Instance(const char* operation);
    void ShowTimer();
    void StepIcons();
    // The places a layer of this document is drawn in: one parent per place.
    void CollectParents(const ChannelAnimation& animation, std::vector<engine::Node*>& parents) const;
    engine::Node* GetOrAddContainer(engine::Node& parent, int layer) const;

    engine::Ref<engine::Node> channelParent_;
    engine::Ref<engine::Node> channelDecoy_;
    engine::Ref<engine::Node> iconDecoy_;
    // Templates kept by the layout cache, named "file#template".
    std::string layerTemplate_;
    std::string imageTemplate_;
    engine::Ref<engine::Text> timer_;
    std::shared_ptr<engine::Texture> iconDefaultTexture_;
    std::shared_ptr<engine::Texture> videoDefaultTexture_;
    std::shared_ptr<engine::Texture> missingDefaultTexture_;

    // The soft budget of the decoded media (engine::TextureCache), set from the layout.
    int textureCacheMegabytes_ = 512;
    bool paused_ = false;
    engine::Ref<ChannelAnimation> currentChannelAnimation_;
    double globalTimer_ = 0;
    double channelTimer_ = 0;
    bool shouldTimeGlobal_ = true;
    bool shouldTimeChannel_ = false;

    // Reused every frame so that stepping allocates nothing once warm.
    struct Scratch {
        Scratch() = default;
        Scratch(const Scratch&) {}
        Scratch& operator=(const Scratch&) { return *this; }
        std::vector<ChannelAnimation*> icons;
        std::vector<engine::Node*> parents;
        std::vector<engine::Node*> containers;
    };
    mutable Scratch scratch_;
};

}  // namespace quilby
