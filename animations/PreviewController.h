#pragma once

#include <memory>

#include "animations/ChannelType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"

namespace engine {
class Node;
class RawImage;
class Sequence;
class Texture;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// The preview stage: one document by itself, full screen, away from the home grid. The stage slides
// down from above the screen, plays the document from its beginning on the channel clock with its
// sound, and slides back up when hidden. While a document is on the stage, playback draws its layers in
// the stage's frame for its kind instead of on the tiles or in the channel view.
class PreviewController : public engine::ComponentOf<PreviewController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "PreviewController";
    static inline PreviewController* _instance = nullptr;
    static constexpr float kSlideSeconds = 0.7f;

    // Puts the document on the stage: its frame shows, the music is muted and the stage slides in while
    // the document stands still at time 0; once in, the channel clock runs from 0 and the sound plays.
    // With manuallyPlayAnimation only the slide runs: the caller makes the document current and starts
    // the clock itself. Showing again while shown or sliding replaces the document and slides on from
    // where the stage stands.
    static void ShowDecoy(ChannelAnimation* animation, bool showEditorOverlay, bool showThumbnailButtons,
                          bool manuallyPlayAnimation);
    // Stops the sound and brings the music back at once, then slides the stage away. Once out, the stage
    // and its thumbnail are hidden and no document is on it; from the editor (isEditor) the document stays
    // playback's current one, from anywhere else its layers leave the screen.
    static void HideDecoy(bool isEditor);
    // The picture in the thumbnail panel, at its own pixel size.
    static void ShowThumbnail(std::shared_ptr<engine::Texture> texture);
    static void HideThumbnail();

    // The markers at the lower-left and upper-right corners of the area a thumbnail of the kind captures.
    static engine::Node* GetBottomCorner(CHANNELTYPE type);
    static engine::Node* GetTopCorner(CHANNELTYPE type);
    // The overlay over the whole stage, hidden while a thumbnail is captured.
    static engine::Node* GlobalOverlay();

    // The stage is shown or sliding in.
    static bool IsOpen();
    // The document on the stage, or null.
    static ChannelAnimation* CurrentAnimation();
    static std::shared_ptr<engine::Texture> CurrentThumbnail();

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static PreviewController* Instance(const char* operation);
    void PlaceAboveScreen();
    engine::Node* FrameFor(CHANNELTYPE type) const;
    void ShowOverlays(bool showEditorOverlay, bool showThumbnailButtons);
    void KillSlide();
    std::shared_ptr<engine::Sequence> SlideTo(float y);
    void FinishHiding(bool isEditor);

    engine::Ref<engine::Node> mainDecoy_;
    engine::Ref<engine::Node> decoyGlobalOverlay_;
    engine::Ref<engine::Node> decoyOverlay_;
    engine::Ref<engine::Node> decoyOverlayThumbnail_;
    engine::Ref<engine::Node> decoyOverlayThumbnailPreview_;
    engine::Ref<engine::Node> decoyBanner_;
    engine::Ref<engine::Node> decoyIcon_;
    engine::Ref<engine::Node> iconBottomCorner_;
    engine::Ref<engine::Node> iconTopCorner_;
    engine::Ref<engine::Node> bannerBottomCorner_;
    engine::Ref<engine::Node> bannerTopCorner_;

    // What is on the stage now; a copy of the stage starts empty.
    struct Showing {
        engine::Ref<engine::Node> currentDecoy;
        engine::Ref<ChannelAnimation> currentAnimation;
        std::shared_ptr<engine::Texture> currentThumbnail;
        std::shared_ptr<engine::Sequence> currentTween;
        bool isOpen = false;
    };
    engine::FreshOnCopy<Showing> showing_;
};

}  // namespace quilby
