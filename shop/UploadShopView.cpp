/*
 * Runs the screen where a user names an animation, picks an icon and a banner, takes a thumbnail
 * of each and uploads them. The two parts keep their own selection, picture and file path, while
 * one remembered channel type tells the capture steps which part they serve. Choosing leads
 * through settings to a preview stage, where a captured picture is accepted, retried or abandoned.
 * For an update the fields are filled beforehand and the thumbnails are downloaded. Uploading
 * checks the input, copies it into a request and reports the service's answer in a popup.
 */
#include "shop/UploadShopView.h"

#include <random>
#include <stdexcept>
#include <utility>

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/CameraController.h"
#include "launcher/InputController.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "settings/SettingsController.h"
#include "shop/ExtensionMethods.h"
#include "shop/ShopController.h"
#include "shop/UploadRequest.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

constexpr CHANNELTYPE kParts[] = {CHANNELTYPE::ICON, CHANNELTYPE::BANNER};

// Any type other than BANNER gets the icon's node.
const char* PartNode(CHANNELTYPE type) {
    return type == CHANNELTYPE::BANNER ? "BannerAnimation" : "IconAnimation";
}

std::string RandomFileName() {
    static std::mt19937_64 generator{std::random_device{}()};
    constexpr const char* kDigits = "0123456789abcdef";
    std::string name;
    // Takes 64 random bits four at a time from the low end, giving 16 hex digits: the value 0x1f
    // would become "f1" followed by fourteen zeros.
    for (std::uint64_t bits = generator(), i = 0; i < 16; ++i, bits >>= 4) name += kDigits[bits & 15];
    return name;
}

// Bigger than the service takes; a file that cannot be sized is left to the upload to refuse.
bool IsTooBig(const std::optional<std::filesystem::path>& package) {
    // A part without a package passes, since an upload may carry just an icon or just a banner.
    if (!package) return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(*package, error);
    return !error && size > UploadShopView::kMaxPackageBytes;
}

// The empty string stands for no package, which UploadRequest then leaves out of the form.
std::string PathText(const std::optional<std::filesystem::path>& path) {
    return path ? path->string() : std::string();
}

}  // namespace

UploadShopView::UploadShopView(engine::Node* root, Action back, Action confirm)
    : ShopView(root, std::move(back), std::move(confirm)) {
    engine::Node* content = root ? root->Find("Content") : nullptr;
    // Without "Content" the references to fields, titles and images stay empty; the methods below
    // test them before use.
    if (!content) {
        engine::Log::Error("The upload screen has no \"Content\"");
        return;
    }
    animationName_ = content->Find<engine::InputField>("Name/Vector/Text");
    animationDescription_ = content->Find<engine::InputField>("Description/Vector/Text");
    for (const CHANNELTYPE type : kParts) {
        const std::string part = PartNode(type);
        PartOf(type).title = content->Find<engine::Text>(part + "/Name/Title");
        PartOf(type).thumbnail = content->Find<engine::RawImage>(part + "/Data/Image");
    }
}

// --- Showing ---

void UploadShopView::Show() {
    // A plain Show keeps what the user has entered; clearing has to be asked for through the other
    // overload.
    Show(false);
}

void UploadShopView::Show(bool clearValues) {
    ShopView::Show();
    if (clearValues) {
        ClearValues();
        return;
    }
    for (const CHANNELTYPE type : kParts) {
        RefreshTitle(type);
        const Part& part = PartOf(type);
        // The picture is put back when the part has both a file and a texture, so the screen
        // matches what would be uploaded.
        if (!part.thumbnailPath.empty() && part.thumbnailTexture) ShowThumbnail(type, part.thumbnailTexture);
    }
}

void UploadShopView::ClearValues() {
    // Passing no id and no animations empties the fields without starting a thumbnail download.
    SetupOnlineValues(std::nullopt, "", "", nullptr, nullptr);
    for (const CHANNELTYPE type : kParts) {
        Part& part = PartOf(type);
        part.thumbnailPath.clear();
        // With no awaited file, a download still under way no longer matches in OnThumbnailFetched
        // and is dropped.
        part.awaitedThumbnail.clear();
        part.thumbnailTexture.reset();
        part.selected = nullptr;
        RefreshTitle(type);
        ShowThumbnail(type, engine::Assets::Texture(kTempThumbnail));
    }
    onlineId_.reset();
}

void UploadShopView::SetupOnlineValues(std::optional<std::string> id, const std::string& name,
                                       const std::string& description, ChannelAnimation* icon,
                                       ChannelAnimation* banner) {
    // The id must be stored before the loop below, because LoadThumbnail builds its file name and
    // its request from it.
    onlineId_ = std::move(id);
    if (engine::InputField* field = animationName_.Get()) field->SetText(name);
    if (engine::InputField* field = animationDescription_.Get()) field->SetText(description);
    icon_.selected = icon;
    banner_.selected = banner;
    for (const CHANNELTYPE type : kParts) {
        RefreshTitle(type);
        if (PartOf(type).selected) LoadThumbnail(type);
    }
}

// Shows the selected animation's name, or the translated prompt when nothing is selected, the
// animation is gone or it has no name.
void UploadShopView::RefreshTitle(CHANNELTYPE type) {
    engine::Text* title = PartOf(type).title.Get();
    if (!title) return;
    const ChannelAnimation* selected = PartOf(type).selected.Get();
    title->SetText(selected && selected->name ? *selected->name
                                              : TextController::GetTranslation("ap.title.uploadanim"));
}

void UploadShopView::ShowThumbnail(CHANNELTYPE type, std::shared_ptr<engine::Texture> texture) {
    if (engine::RawImage* image = PartOf(type).thumbnail.Get()) image->SetTexture(std::move(texture));
}

std::string UploadShopView::Name() const {
    return animationName_ ? animationName_->GetText() : std::string();
}

std::string UploadShopView::Description() const {
    return animationDescription_ ? animationDescription_->GetText() : std::string();
}

// --- The thumbnail of an update ---

std::filesystem::path UploadShopView::UpdateThumbnailFile(CHANNELTYPE type) const {
    // The kind prefix keeps the icon's and the banner's thumbnails of one id in separate files.
    return SaveManager::TEMP_THUMBNAIL / (PackageFiles::KindPrefix(type) + onlineId_.value_or("") + ".png");
}

// The file is named after the id, so only a plain file name is taken. The answer is kept only while the
// part still waits for it: not once the form went or the user took a picture of the part meanwhile.
void UploadShopView::LoadThumbnail(CHANNELTYPE type) {
    if (!onlineId_) return;
    if (!ShopController::IsPlainFileName(*onlineId_)) {
        engine::Log::Error("An animation id that is not a plain file name was refused");
        return;
    }
    const std::string file = UpdateThumbnailFile(type).string();
    // Set before the request goes out, so that the answer is recognised however soon it comes.
    PartOf(type).awaitedThumbnail = file;
    const engine::Ref<ShopController> shop(ShopController::_instance);
    WebRequestController::SendDownloadThumbnail(
        *onlineId_, type, nullptr, nullptr,
        [shop, type, file](const std::shared_ptr<engine::Texture>& texture) {
            // The answer may come after the shop has closed, so the callback holds a reference to
            // the controller, tests it and reaches the view through it instead of capturing this.
            if (ShopController* owner = shop.Get())
                owner->animationNewUploadView->OnThumbnailFetched(type, file, texture);
        });
}

void UploadShopView::OnThumbnailFetched(CHANNELTYPE type, const std::string& file,
                                        const std::shared_ptr<engine::Texture>& texture) {
    Part& part = PartOf(type);
    // The file name identifies the request: if the part was loaded for one id and then for
    // another, the first answer carries the old name and is ignored.
    if (part.awaitedThumbnail != file) return;
    part.awaitedThumbnail.clear();
    part.thumbnailTexture = texture;
    part.thumbnailPath = file;
    ShowThumbnail(type, texture ? texture : engine::Assets::Texture(kNotFoundThumbnail));
    if (!texture) return;
    // The folder has to exist before the picture is saved; the upload later reads the thumbnail
    // from this file, not from the texture.
    if (!SaveManager::CreateFolder(SaveManager::TEMP_THUMBNAIL) || !texture->SavePng(file))
        engine::Log::Error("The thumbnail could not be written to " + file);
}

// --- Choosing a part and capturing its thumbnail ---

void UploadShopView::ClickedSelect(CHANNELTYPE channeltype) {
    // ReadCaptureArea, ClickedAcceptScreenshot and ClickedThumbnailBack use this type to find
    // their part, so it must hold until the capture is finished.
    selectionChannelType = channeltype;
    if (SettingsController* settings = SettingsController::_instance)
        settings->editorChannelType = channeltype;
    SettingsController::OpenSettings(SettingsController::CHANNEL_SELECTION_UPLOAD);
}

void UploadShopView::OnSelectedAnimation(ChannelAnimation& channelAnimation) {
    // The user may answer the popup much later, so a reference that can be tested is kept instead
    // of the bare animation.
    const engine::Ref<ChannelAnimation> chosen(&channelAnimation);
    PopupController::ShowPopup("popup.takescreenshot", {.onOk = [this, chosen] {
                                   if (ShopController* shop = ShopController::_instance)
                                       shop->StartRoutine(ShowChosenRoutine(chosen));
                               }});
}

// The part takes the animation with its picture: leaving the stage any other way than back keeps the part
// as it was, with a thumbnail of what it shows.
engine::Routine UploadShopView::ShowChosenRoutine(engine::Ref<ChannelAnimation> chosen) {
    SettingsController::ExitSettings(false);
    co_await engine::WaitForSeconds(kLeaveSettingsSeconds);
    // Looked up after the wait, since the animation may have been removed while the settings were
    // closing.
    ChannelAnimation* animation = chosen.Get();
    if (!animation) {
        engine::Log::Warning("The chosen animation went before its thumbnail was taken");
        co_return;
    }
    // Kept apart from the part's own selection, which takes this animation in
    // ClickedAcceptScreenshot together with the picture.
    capturing_ = animation;
    PreviewController::ShowDecoy(animation, false, true, false);
}

void UploadShopView::ClickedThumbnailScreenshot() {
    ShopController* shop = ShopController::_instance;
    if (isTakingScreenshot_ || !shop) return;
    // Blocks further clicks until EndCapture, which runs on accept, retry, back or a failed
    // capture. Pausing playback then holds the animation still for the picture.
    isTakingScreenshot_ = true;
    AnimationController::Pause();
    ShowOverlayAndPointer(false);
    shop->StartRoutine(CaptureRoutine());
}

void UploadShopView::ShowOverlayAndPointer(bool shown) {
    if (engine::Node* overlay = PreviewController::GlobalOverlay()) overlay->SetActive(shown);
    engine::Node* pointer = InputController::_instance ? InputController::_instance->CursorHolder() : nullptr;
    if (pointer) pointer->SetActive(shown);
}

engine::Routine UploadShopView::CaptureRoutine() {
    co_await engine::WaitForEndOfFrame();
    std::shared_ptr<engine::Texture> picture = ReadCaptureArea();
    // Restored before the result is tested, so that a failed capture also brings the overlay and
    // pointer back.
    ShowOverlayAndPointer(true);
    if (!picture) {
        engine::Log::Error("The thumbnail could not be captured");
        EndCapture();
        co_return;
    }
    SetMaxAlpha(*picture);
    // The capture stays open here: playback remains paused while the user looks at the picture and
    // chooses.
    PreviewController::ShowThumbnail(std::move(picture));
}

// The stage's corners of the part in screen pixels (from the bottom left), read from a frame drawn
// afresh: without the overlay and the pointer, and whether or not the last frame was presented.
std::shared_ptr<engine::Texture> UploadShopView::ReadCaptureArea() const {
    const auto* bottom = engine::RectTransform::Of(PreviewController::GetBottomCorner(selectionChannelType));
    const auto* top = engine::RectTransform::Of(PreviewController::GetTopCorner(selectionChannelType));
    engine::Engine* engine = engine::Engine::Instance();
    engine::Renderer* renderer = engine ? engine->GetRenderer() : nullptr;
    if (!bottom || !top || !renderer) return nullptr;
    const glm::vec2 low = CameraController::GetScreenPosition(bottom->WorldPosition());
    const glm::vec2 high = CameraController::GetScreenPosition(top->WorldPosition());
    const int width = static_cast<int>(high.x - low.x);
    const int height = static_cast<int>(high.y - low.y);
    engine->DrawScene();
    const int x = static_cast<int>(low.x);
    // Screen positions count up from the bottom, while the read starts at the area's top row
    // counted from the top. With corners (100, 200) and (500, 425) on an output 1080 high, the
    // area is 400 by 225 and y is 1080 - 200 - 225 = 655.
    const int y = renderer->OutputSize().y - static_cast<int>(low.y) - height;
    return renderer->ReadPixels(x, y, width, height);
}

void UploadShopView::SetMaxAlpha(engine::Texture& screenImage) {
    const std::span<std::uint8_t> pixels = screenImage.EditPixels();
    // Pixels take four bytes with alpha last, so indices 3, 7, 11 and so on are set. This makes
    // the thumbnail opaque whatever alpha the drawn frame had.
    for (std::size_t alpha = 3; alpha < pixels.size(); alpha += 4) pixels[alpha] = 255;
}

// Playback runs again, so that another try sees the animation move.
void UploadShopView::EndCapture() {
    isTakingScreenshot_ = false;
    AnimationController::Resume();
}

void UploadShopView::ClickedRetryScreenshot() {
    // The stage and the chosen animation stay as they are, so the next click captures the same
    // animation again.
    PreviewController::HideThumbnail();
    EndCapture();
}

void UploadShopView::ClickedAcceptScreenshot() {
    std::shared_ptr<engine::Texture> picture = PreviewController::CurrentThumbnail();
    if (!picture) return;
    // A fresh name for each accepted picture keeps the icon's and the banner's files from
    // overwriting one another.
    const std::filesystem::path file = SaveManager::TEMP_THUMBNAIL / (RandomFileName() + ".png");
    if (!SaveManager::CreateFolder(file.parent_path()) || !picture->SavePng(file)) {
        engine::Log::Error("The thumbnail could not be written to " + file.string());
        // Returning here leaves the part unchanged and the capture open, so the user can accept
        // again, retry or go back.
        return;
    }
    EndCapture();
    Part& part = PartOf(selectionChannelType);
    part.selected = capturing_;
    // A download still pending for this part must not replace the picture the user has just taken.
    part.awaitedThumbnail.clear();
    capturing_ = nullptr;
    part.thumbnailPath = file.string();
    part.thumbnailTexture = std::move(picture);
    PreviewController::HideDecoy(false);
    // Comes last because it redraws the title and thumbnail from the values set above.
    Show(false);
}

void UploadShopView::ClickedThumbnailBack() {
    EndCapture();
    PreviewController::HideDecoy(false);
    capturing_ = nullptr;
    // Going back also drops a selection the part had before this capture, and the title returns to
    // the prompt.
    PartOf(selectionChannelType).selected = nullptr;
    RefreshTitle(selectionChannelType);
}

// --- Uploading ---

std::string UploadShopView::FirstFailedCheck() const {
    if (!icon_.selected && !banner_.selected) return "popup.needsbanneroricon";
    if (IsTooBig(ShopController::GetFilePath(icon_.selected.Get()))) return "popup.icontoobig";
    if (IsTooBig(ShopController::GetFilePath(banner_.selected.Get()))) return "popup.bannertoobig";
    if (ShopController::Trim(Name()).empty()) return "popup.noemptyname";
    if (ShopController::Trim(Description()).empty()) return "popup.noemptydescription";
    return {};
}

engine::Task<void> UploadShopView::ClickedUpload() {
    if (const std::string failed = FirstFailedCheck(); !failed.empty()) {
        PopupController::ShowPopup(failed);
        co_return;
    }
    // The input is copied before the first suspension, so edits made while the requests run don't
    // change what is sent. For the same reason the update flag is taken here and not when the
    // answer arrives.
    UploadRequest upload{.name = std::string(ShopController::Trim(Name())),
                         .description = std::string(ShopController::Trim(Description())),
                         .bannerPath = PathText(ShopController::GetFilePath(banner_.selected.Get())),
                         .bannerThumbnailPath = banner_.thumbnailPath,
                         .iconPath = PathText(ShopController::GetFilePath(icon_.selected.Get())),
                         .iconThumbnailPath = icon_.thumbnailPath,
                         .updateId = onlineId_.value_or("")};
    const bool updating = onlineId_.has_value();
    engine::Task<UserRank> asking = ShopController::SendRequest(WebRequestController::SendGetRank());
    const UserRank rank = co_await asking;
    // Declared outside the try block so that it can be read after it; the handler returns, so a
    // reply is present from there on.
    std::optional<WebReply> reply;
    try {
        engine::Task<WebReply> sending =
            ShopController::SendRequest(WebRequestController::SendCreateAnimation(std::move(upload)));
        reply = co_await sending;
    } catch (const std::exception& error) {
        engine::Log::Error(std::string("The upload could not be built: ") + error.what());
        co_return;
    }
    // Status 409, HTTP's Conflict, has its own popup and must be tested before the general
    // failure, which would otherwise cover it.
    if (reply->statusCode == 409) {
        PopupController::ShowPopup("popup.cantuploadanim");
    } else if (!reply->Succeeded()) {
        PopupController::ShowPopup("popup.genericerror");
    } else {
        engine::Log::Info("The service took the upload: " + reply->body);
        // Ranks are compared by their numeric order: any rank above USER gets the verified
        // creator's text.
        ShowUploaded(updating, static_cast<int>(rank) > static_cast<int>(UserRank::USER));
    }
}

void UploadShopView::ShowUploaded(bool updated, bool verifiedCreator) {
    const std::string text =
        TextController::GetTranslation(updated ? "popup.updatedanimation" : "popup.uploadedanimation") +
        "\n\n" +
        TextController::GetTranslation(verifiedCreator ? "popup.verifiedcreator" : "popup.unverifiedcreator");
    PopupController::ShowPopup(text, {.onOk = [] {
                                   // The button is pressed some time later, so the controller and
                                   // the main view are looked up and tested at that moment.
                                   if (ShopController::_instance && ShopController::_instance->mainView)
                                       ShopController::_instance->mainView->Show();
                               }});
}

// An update returns to the browse query view and a new upload to the upload view. The callback
// given to the constructor isn't called here, but the base Show still uses it to decide whether
// the back button is visible.
void UploadShopView::ClickedBack() {
    ShopController* shop = ShopController::_instance;
    if (!shop) return;
    ShopView* target = onlineId_ ? shop->browseQueryView.get() : shop->animationUploadView.get();
    if (target) target->Show();
}

}  // namespace quilby
