/*
 * Builds the selector rows for a layer's picture or video and for the document's sound, and
 * applies what the user picks. A change button starts a routine on the editor, which waits briefly
 * and then opens a picker; its callback leads to SetImage, SetVideo or OnAudioLoaded. These look
 * up the current layer or document afresh, because the selection may have changed while the picker
 * was open. The rows are kept as references that are tested before use, since a menu change
 * destroys them.
 */
#include "editor/EditorMedia.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "editor/EditorController.h"
#include "editor/MediaPickers.h"
#include "editor/PickedMedia.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/AudioClip.h"
#include "engine/media/MediaLimits.h"
#include "engine/media/PictureDecoder.h"
#include "engine/media/Texture.h"
#include "engine/media/VideoDecoder.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/AudioController.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "settings/LongClickButton.h"

namespace quilby {
namespace {

constexpr const char* kNameText = "NameAndChange/Name";
constexpr const char* kChangeButton = "NameAndChange/Button";

std::string NoneText() {
    return TextController::GetTranslation("general.none");
}

// A missing name and an empty one both show as the translated "none".
std::string NameOrNone(const std::optional<std::string>& name) {
    return name && !name->empty() ? *name : NoneText();
}

void BindClick(engine::Node* row, const char* path, std::function<void()> action) {
    if (auto* button = row ? row->Find<engine::Button>(path) : nullptr)
        button->onClick.AddListener(std::move(action));
}

// A picked file is read whole; one past what any picture may decode to is not read at all.
std::optional<std::string> ReadPickedFile(const std::string& path, std::string& why) {
    // With an error code, file_size reports a missing or unreadable file through it instead of
    // throwing, and the message travels back to the caller in why.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        why = error.message();
        return std::nullopt;
    }
    if (size > engine::MediaLimits::kMaxDecodedBytes) {
        why = "the file is too large";
        return std::nullopt;
    }
    std::optional<std::string> bytes = engine::ReadWholeFile(path);
    if (!bytes) why = "the file cannot be read";
    return bytes;
}

// The picture inside the selector's frame, keeping its proportions.
void FitPicture(engine::RawImage& raw, const std::shared_ptr<engine::Texture>& texture, glm::vec2 frame) {
    raw.SetTexture(texture);
    auto* rect = raw.GetNode()->GetComponent<engine::RectTransform>();
    // A side of zero would make the division below meaningless, so such a texture is set but the
    // frame is left unscaled.
    if (!rect || !texture || texture->Width() <= 0 || texture->Height() <= 0) return;
    const glm::vec2 size(texture->Width(), texture->Height());
    // The smaller ratio lets both sides fit. In a frame of 200 by 200, a picture of 400 by 100
    // gives min(0.5, 2) = 0.5 and is shown at 200 by 50; one of 100 by 50 is enlarged to 200 by
    // 100.
    const float scale = std::min(frame.x / size.x, frame.y / size.y);
    rect->SetSizeDelta(size * scale);
}

}  // namespace

void EditorMedia::Awake(EditorController& editor) {
    running_.editor = &editor;
}

// --- Rows ---

void EditorMedia::SetupImageOptions() {
    AnimatedImage* layer = Editor().currentImage;
    engine::Node* row = EditorController::SpawnRow(kImageSelectorTemplate);
    if (!layer || !row) return;
    imageSelector_ = row;
    currentImageName_ = row->Find<engine::Text>(kNameText);
    engine::Node* change = row->Find(kChangeButton);
    // An icon layer always shows the stock icon, so the change button is hidden, no handler is
    // bound and no picker opens.
    if (layer->isIcon) {
        if (change) change->SetActive(false);
        if (auto* raw = row->Find<engine::RawImage>("Image"))
            FitPicture(*raw, AnimationController::IconDefaultTexture(),
                       raw->GetNode()->GetComponent<engine::RectTransform>()->SizeDelta());
        if (currentImageName_)
            currentImageName_->SetText(TextController::GetTranslation("editor.title.appicon"));
        return;
    }
    BindClick(row, kChangeButton, [this] { RequestNewImage(); });
    ShowSelectorPicture(*layer);
    if (currentImageName_) currentImageName_->SetText(NameOrNone(layer->imageName));
    // A GIF keeps its picture in frames and a still one in image, so each kind is tested in its
    // own place.
    const bool noPicture = layer->isGif ? !layer->HasGifFrames() : !layer->image;
    // An empty layer asks for its picture at once. If the user cancels, the layer stays empty and
    // the question returns the next time this menu is drawn.
    if (noPicture) RequestNewImage();
}

void EditorMedia::SetupVideoOptions() {
    AnimatedImage* layer = Editor().currentImage;
    engine::Node* row = EditorController::SpawnRow(kVideoSelectorTemplate);
    if (!layer || !row) return;
    imageSelector_ = row;
    currentImageName_ = row->Find<engine::Text>(kNameText);
    BindClick(row, kChangeButton, [this] { RequestNewVideo(); });
    if (currentImageName_) currentImageName_->SetText(NameOrNone(layer->imageName));
    // As with pictures, a layer without a file opens the picker by itself.
    if (layer->videoPath.empty()) RequestNewVideo();
}

void EditorMedia::AddEffectsRow() {
    engine::Node* row = EditorController::SpawnRow(kAnimationEditTemplate);
    BindClick(row, "Button", [] { EditorController::SetNewMenu(EditorController::ANIMATION_LIST); });
}

void EditorMedia::ShowSelectorPicture(AnimatedImage& layer) {
    engine::Node* row = imageSelector_.Get();
    auto* raw = row ? row->Find<engine::RawImage>("Image") : nullptr;
    engine::Node* frame = row ? row->Find("Frame") : nullptr;
    auto* frameRect = frame ? frame->GetComponent<engine::RectTransform>() : nullptr;
    if (!raw) return;
    std::shared_ptr<engine::Texture> picture = layer.GetThumbnail();
    // Without a thumbnail the image is hidden, so that no blank rectangle is drawn.
    raw->GetNode()->SetActive(static_cast<bool>(picture));
    // The size comes from the separate Frame node, because fitting changes the image's own size;
    // 200 by 200 stands in when the row has no frame.
    if (picture) FitPicture(*raw, picture, frameRect ? frameRect->SizeDelta() : glm::vec2(200, 200));
}

void EditorMedia::SpawnAudioButton() {
    ChannelAnimation* document = Editor().currentChannelAnimation;
    engine::Node* row = EditorController::SpawnRow(kAudioTemplate);
    if (!document || !row) return;
    currentAudioName_ = row->Find<engine::Text>(kNameText);
    if (currentAudioName_)
        currentAudioName_->SetText(document->audioClip && !document->audioClip->Name().empty()
                                       ? document->audioClip->Name()
                                       : NoneText());
    BindClick(row, kChangeButton, [this] { RequestNewAudio(); });
    // The change button has a second role: a long press offers to remove the sound, after a
    // confirmation.
    if (auto* hold = row->Find<LongClickButton>(kChangeButton)) {
        hold->onLongClick.AddListener([this] {
            PopupController::ShowPopup(kDeleteAudioPopup, {.onYes =
                                                               [this] {
                                                                   RemoveAudio();
                                                                   PopupController::ClosePopup();
                                                               },
                                                           .onNo = [] { PopupController::ClosePopup(); }});
        });
    }
}

// The label and the document are handled separately, so the sound is removed even if the row has
// gone by then.
void EditorMedia::RemoveAudio() {
    if (engine::Text* name = currentAudioName_.Get()) name->SetText(NoneText());
    if (ChannelAnimation* document = Editor().currentChannelAnimation) document->ClearAudio();
}

// --- Pickers ---

void EditorMedia::RequestNewImage() {
    Editor().StartRoutine(RequestNewImageRoutine());
}

void EditorMedia::RequestNewVideo() {
    Editor().StartRoutine(RequestNewVideoRoutine());
}

void EditorMedia::RequestNewAudio() {
    Editor().StartRoutine(RequestNewAudioRoutine());
}

// The path is applied to the layer selected when the picker answers, not to the one that asked. No
// path means the user cancelled, and nothing changes.
engine::Routine EditorMedia::RequestNewImageRoutine() {
    co_await engine::WaitForSeconds(kPickerDelaySeconds);
    MediaPickers::ChooseImage([this](const std::optional<std::string>& path) {
        if (path) SetImage(*path);
    });
}

engine::Routine EditorMedia::RequestNewVideoRoutine() {
    co_await engine::WaitForSeconds(kPickerDelaySeconds);
    MediaPickers::ChooseVideo([this](const std::optional<std::string>& path) {
        if (path) SetVideo(*path);
    });
}

engine::Routine EditorMedia::RequestNewAudioRoutine() {
    co_await engine::WaitForSeconds(kPickerDelaySeconds);
    MediaPickers::ChooseAudio([this](const std::optional<std::string>& path) {
        if (!path || path->empty()) {
            engine::Log::Info("Operation cancelled");
            return;
        }
        // The loader names the phone's files itself ("file://").
        AudioController::LoadAudio(*path, [this, picked = *path](const AudioController::Clip& clip) {
            OnAudioLoaded(clip, picked);
        });
    });
}

// --- Applying a choice ---

void EditorMedia::ReportUnreadable(const std::string& path, const std::string& why) {
    // The log gets the full path and the reason, while the popup names only the file.
    engine::Log::Error("Could not use the picked file " + path + ": " + why);
    PopupController::ShowPopup(kMediaFailedPopup, {.replacements = {PickedMedia::PackageNameOfPath(path)}});
}

void EditorMedia::SetImage(const std::string& path) {
    AnimatedImage* layer = Editor().currentImage;
    // The selection may have moved to an icon or a video layer while the picker was open, and
    // neither takes a picture.
    if (path.empty() || !layer || layer->isIcon || layer->isVideo) return;
    std::string why;
    const std::optional<std::string> bytes = ReadPickedFile(path, why);
    if (!bytes) {
        ReportUnreadable(path, why);
        return;
    }
    bool decoded = true;
    // If the file looks like a GIF but SetGif refuses it, control falls through to the
    // still-picture branch, which tries the bytes already read.
    if (PickedMedia::IsGif(*bytes, path) && layer->SetGif(path)) {
        engine::Log::Info("Loaded the GIF " + path);
    } else {
        engine::PictureDecoder::Result picture = engine::PictureDecoder::Decode(*bytes);
        decoded = static_cast<bool>(picture.texture);
        if (!decoded) {
            // The failure picture shows; the file is kept as the user had it, so the layer still saves.
            engine::Log::Error("Could not decode the picture " + path + ": " + picture.problem);
            picture.texture = AnimationController::MissingDefaultTexture();
        }
        layer->SetStillPicture(std::move(picture.texture), path);
    }
    // The name is settled before the popup below, which shows it when decoding failed.
    layer->imageName = PickedMedia::UnusedName(*layer, PickedMedia::PackageNameOfPath(path), path);
    if (!decoded) PopupController::ShowPopup(kMediaFailedPopup, {.replacements = {*layer->imageName}});
    // The options depend on the media (GIF-only switches).
    if (Editor().CurrentMenu() == EditorController::IMAGE_EDIT)
        EditorController::SetNewMenu(EditorController::IMAGE_EDIT);
}

void EditorMedia::SetVideo(const std::string& path) {
    AnimatedImage* layer = Editor().currentImage;
    if (path.empty() || !layer || !layer->isVideo) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        ReportUnreadable(path, "it is not a file");
        return;
    }
    // The header does not decide whether the file is accepted, only whether a warning follows once
    // the layer has been updated.
    const engine::MediaHeader header = engine::VideoDecoder::ReadHeader(path);
    layer->SetVideo(path);
    layer->imageName = PickedMedia::UnusedName(*layer, PickedMedia::PackageNameOfPath(path), path);
    // Only the label changes here; unlike SetImage, this does not redraw the menu.
    if (engine::Text* name = currentImageName_.Get()) name->SetText(*layer->imageName);
    if (!header.Decodable()) {
        // Kept as picked, so the layer still saves; it shows nothing until a video that plays is chosen.
        engine::Log::Error("The video " + path + " cannot be played: " + header.problem);
        PopupController::ShowPopup(kMediaFailedPopup, {.replacements = {*layer->imageName}});
    }
}

void EditorMedia::OnAudioLoaded(const std::shared_ptr<engine::AudioClip>& clip, const std::string& path) {
    engine::Log::Info("Loaded audio");
    engine::Text* name = currentAudioName_.Get();
    ChannelAnimation* document = Editor().currentChannelAnimation;
    // Loading takes time, and the user may have left the menu meanwhile. If the sound row or the
    // document has gone, or no clip arrived, the result is dropped and the earlier sound stays.
    if (!name || !document || !clip) return;
    document->SetAudio(clip, path);
    name->SetText(clip->Name());
}

}  // namespace quilby
