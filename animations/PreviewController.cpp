/*
 * Runs a single preview stage that the static functions reach through the claimed instance.
 * Showing a document picks the frame for its kind, freezes the channel clock and slides the panel
 * to y 0, where a closing callback restarts playback; hiding slides it up again and clears the
 * state in its own callback. Both directions share one tween slot in showing_, so a running slide
 * has to be killed before the next is made. The thumbnail panel is filled separately and emptied
 * when hiding ends.
 */
#include "animations/PreviewController.h"

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "launcher/AudioController.h"
#include "launcher/CameraController.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

constexpr const char* kThumbnailImage = "Image";

void SetShown(const engine::Ref<engine::Node>& node, bool shown) {
    if (engine::Node* target = node.Get()) target->SetActive(shown);
}

}  // namespace

// Can be null, so each caller tests the result before touching the stage.
PreviewController* PreviewController::Instance(const char* operation) {
    return SingleInstance<PreviewController>::Require(operation);
}

void PreviewController::Awake() {
    if (!SingleInstance<PreviewController>::Claim(this)) return;
    PlaceAboveScreen();
}

// Only the instance that holds the claim cleans up. The hiding slide's callback keeps a plain
// pointer to this object, so the slide must not outlive it.
void PreviewController::OnDestroy() {
    if (!SingleInstance<PreviewController>::Release(this)) return;
    KillSlide();
}

// A key that is absent leaves its reference as it was.
void PreviewController::ReadProperties(const engine::PropertyReader& reader) {
    auto node = [&reader](const char* key, engine::Ref<engine::Node>& field) {
        if (reader.Has(key)) field = reader.NodeRef(key);
    };
    node("mainDecoy", mainDecoy_);
    node("decoyGlobalOverlay", decoyGlobalOverlay_);
    node("decoyOverlay", decoyOverlay_);
    node("decoyOverlayThumbnail", decoyOverlayThumbnail_);
    node("decoyOverlayThumbnailPreview", decoyOverlayThumbnailPreview_);
    node("decoyBanner", decoyBanner_);
    node("decoyIcon", decoyIcon_);
    node("iconBottomCorner", iconBottomCorner_);
    node("iconTopCorner", iconTopCorner_);
    node("bannerBottomCorner", bannerBottomCorner_);
    node("bannerTopCorner", bannerTopCorner_);
}

// A node reference added to ReadProperties belongs in this list too, or a copied stage would go on
// pointing at the source's node. What showing_ holds is left out because a copy starts with it
// empty.
void PreviewController::RemapReferences(const engine::CloneMap& map) {
    for (engine::Ref<engine::Node>* field :
         {&mainDecoy_, &decoyGlobalOverlay_, &decoyOverlay_, &decoyOverlayThumbnail_,
          &decoyOverlayThumbnailPreview_, &decoyBanner_, &decoyIcon_, &iconBottomCorner_, &iconTopCorner_,
          &bannerBottomCorner_, &bannerTopCorner_})
        *field = map.Remap(*field);
}

// The stage covers the design space exactly, and waits just above it.
void PreviewController::PlaceAboveScreen() {
    engine::RectTransform* rect = engine::RectTransform::Of(mainDecoy_.Get());
    if (!rect) {
        engine::Log::Error("PreviewController has no stage panel");
        return;
    }
    const float height = CameraController::GetFixedHeight();
    rect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({CameraController::GetFixedWidth(), height});
    // With a height of 1080, for example, the centred panel spans 540 to 1620 here and -540 to 540
    // once it has slid to 0, so its lower edge starts exactly on the screen's upper edge.
    rect->SetLocalPosition({0, height, 0});
}

// Every kind other than BANNER gets the icon frame.
engine::Node* PreviewController::FrameFor(CHANNELTYPE type) const {
    return type == CHANNELTYPE::BANNER ? decoyBanner_.Get() : decoyIcon_.Get();
}

// The outer overlay comes on for either flag: false and true show both nodes, true and false only
// the outer one.
void PreviewController::ShowOverlays(bool showEditorOverlay, bool showThumbnailButtons) {
    SetShown(decoyOverlay_, showEditorOverlay || showThumbnailButtons);
    SetShown(decoyOverlayThumbnail_, showThumbnailButtons);
}

void PreviewController::KillSlide() {
    if (showing_.currentTween) showing_.currentTween->Kill();
    showing_.currentTween.reset();
}

// From wherever the stage stands, so that a slide that replaces another goes on from there.
std::shared_ptr<engine::Sequence> PreviewController::SlideTo(float y) {
    // Without a stage rectangle the sequence is still returned, only empty, so callers can append
    // their callback without a null test. The slot is overwritten, not killed, which is why
    // KillSlide comes before each call.
    auto sequence = engine::Tweens::NewSequence();
    if (engine::RectTransform* rect = engine::RectTransform::Of(mainDecoy_.Get())) {
        sequence->Append(engine::RectTweens::LocalMove(rect, {0, y, 0}, kSlideSeconds));
        sequence->SetTarget(*rect->GetNode());
    }
    showing_.currentTween = sequence;
    return sequence;
}

void PreviewController::ShowDecoy(ChannelAnimation* animation, bool showEditorOverlay,
                                  bool showThumbnailButtons, bool manuallyPlayAnimation) {
    PreviewController* self = Instance("ShowDecoy");
    if (!self) return;
    if (!animation) {
        engine::Log::Error("PreviewController.ShowDecoy: there is no document to show");
        return;
    }
    self->showing_.isOpen = true;
    self->showing_.currentAnimation = animation;
    // The previous frame goes off before the new one is chosen; otherwise a banner followed by an
    // icon would leave both showing. If the kind is the same, the frame is simply turned on again
    // below.
    SetShown(self->showing_.currentDecoy, false);
    self->showing_.currentDecoy = self->FrameFor(animation->type);
    AnimationController::FreezeChannelTimer();
    AudioController::MuteBackgroundAudio(false);
    SetShown(self->mainDecoy_, true);
    SetShown(self->showing_.currentDecoy, true);
    self->ShowOverlays(showEditorOverlay, showThumbnailButtons);
    // A hiding slide may still be under way. Left alive, it would pull the panel upwards and then
    // run FinishHiding, which would take the new document off the stage.
    self->KillSlide();
    if (manuallyPlayAnimation) {
        self->SlideTo(0);
        return;
    }
    // Its layers may stand on the tiles or in the channel view: they are built again on the stage.
    animation->Stop();
    AnimationController::ChangeCurrentAnimation(animation);
    // The clock restarts in the callback, after the move, so the document does not play while the
    // stage is still sliding in.
    self->SlideTo(0)->AppendCallback([] { AnimationController::RestartChannelAnimation(false); });
}

void PreviewController::HideDecoy(bool isEditor) {
    PreviewController* self = Instance("HideDecoy");
    if (!self) return;
    // IsOpen turns false at once, while CurrentAnimation still gives the document until the slide
    // has ended.
    self->showing_.isOpen = false;
    self->KillSlide();
    AudioController::StopMainAudio();
    AudioController::UnmuteBackgroundAudio();
    self->SlideTo(CameraController::GetFixedHeight())->AppendCallback([self, isEditor] {
        self->FinishHiding(isEditor);
    });
}

// A document another part made current meanwhile is left playing.
void PreviewController::FinishHiding(bool isEditor) {
    // Read before the reference is cleared below, because the last test still compares it with the
    // current document. It is null if the document is already gone, and playback is then left
    // alone.
    ChannelAnimation* shown = showing_.currentAnimation.Get();
    SetShown(showing_.currentDecoy, false);
    SetShown(mainDecoy_, false);
    showing_.currentAnimation = nullptr;
    HideThumbnail();
    if (!isEditor && shown && AnimationController::CurrentChannelAnimation() == shown)
        AnimationController::ChangeCurrentAnimation(nullptr);
}

void PreviewController::ShowThumbnail(std::shared_ptr<engine::Texture> texture) {
    PreviewController* self = Instance("ShowThumbnail");
    if (!self) return;
    if (!texture) {
        engine::Log::Error("PreviewController.ShowThumbnail: there is no picture to show");
        return;
    }
    // The panel and its image are looked up before anything is stored, so a failure keeps the
    // earlier thumbnail.
    engine::Node* panel = self->decoyOverlayThumbnailPreview_.Get();
    auto* image = panel ? panel->Find<engine::RawImage>(kThumbnailImage) : nullptr;
    if (!image) {
        engine::Log::Error("PreviewController.ShowThumbnail: the thumbnail panel has no \"Image\"");
        return;
    }
    self->showing_.currentThumbnail = texture;
    panel->SetActive(true);
    if (auto* rect = engine::RectTransform::Of(image->GetNode()))
        rect->SetSizeDelta({texture->Width(), texture->Height()});
    // The move comes last because the size above is read from the same pointer; currentThumbnail
    // already holds its own share.
    image->SetTexture(std::move(texture));
}

void PreviewController::HideThumbnail() {
    PreviewController* self = Instance("HideThumbnail");
    if (!self) return;
    // Both the stage's share and the image's are dropped, so neither keeps the picture in memory.
    self->showing_.currentThumbnail.reset();
    engine::Node* panel = self->decoyOverlayThumbnailPreview_.Get();
    if (!panel) return;
    panel->SetActive(false);
    if (auto* image = panel->Find<engine::RawImage>(kThumbnailImage)) image->SetTexture(nullptr);
}

engine::Node* PreviewController::GetBottomCorner(CHANNELTYPE type) {
    PreviewController* self = Instance("GetBottomCorner");
    if (!self) return nullptr;
    return (type == CHANNELTYPE::BANNER ? self->bannerBottomCorner_ : self->iconBottomCorner_).Get();
}

engine::Node* PreviewController::GetTopCorner(CHANNELTYPE type) {
    PreviewController* self = Instance("GetTopCorner");
    if (!self) return nullptr;
    return (type == CHANNELTYPE::BANNER ? self->bannerTopCorner_ : self->iconTopCorner_).Get();
}

engine::Node* PreviewController::GlobalOverlay() {
    PreviewController* self = Instance("GlobalOverlay");
    return self ? self->decoyGlobalOverlay_.Get() : nullptr;
}

// This and the two getters below read _instance directly, so having no stage is an ordinary
// answer: false or null.
bool PreviewController::IsOpen() {
    return _instance && _instance->showing_.isOpen;
}

ChannelAnimation* PreviewController::CurrentAnimation() {
    return _instance ? _instance->showing_.currentAnimation.Get() : nullptr;
}

std::shared_ptr<engine::Texture> PreviewController::CurrentThumbnail() {
    return _instance ? _instance->showing_.currentThumbnail : nullptr;
}

}  // namespace quilby
