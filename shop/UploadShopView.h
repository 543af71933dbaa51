#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "animations/ChannelType.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "shop/ShopView.h"

namespace engine {
class InputField;
class RawImage;
class Text;
class Texture;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// The upload screen: the user's own icon and banner chosen through the settings' upload list, a
// thumbnail of each captured from the preview stage, a name and a description, sent as one new shop
// animation or as an update of one the user published before (onlineId set).
class UploadShopView : public ShopView {
public:
    // Larger packages are refused here; the service takes no more.
    static constexpr std::uintmax_t kMaxPackageBytes = 8'000'000;
    static constexpr float kLeaveSettingsSeconds = 1;
    static constexpr const char* kTempThumbnail = "textures/upload/thumbnail_empty.png";
    static constexpr const char* kNotFoundThumbnail = "textures/upload/thumbnail_missing.png";

    // One part of the upload: what is chosen, its thumbnail, and the elements that show them.
    struct Part {
        engine::Ref<ChannelAnimation> selected;
        std::shared_ptr<engine::Texture> thumbnailTexture;
        // The PNG of the thumbnail in the thumbnail temporary folder; empty until one exists.
        std::string thumbnailPath;
        // The file of the service's thumbnail being fetched for an update; empty when none is awaited.
        std::string awaitedThumbnail;
        engine::Ref<engine::Text> title;
        engine::Ref<engine::RawImage> thumbnail;
    };

    UploadShopView(engine::Node* view, Action backButtonCallback, Action confirmButtonCallback);

    void Show() override;
    // With clearValues the form starts empty; otherwise it shows what it holds.
    void Show(bool clearValues);
    void ClearValues();
    void SetupOnlineValues(std::optional<std::string> id, const std::string& name,
                           const std::string& description, ChannelAnimation* icon, ChannelAnimation* banner);
    // Fetches the service's current thumbnail of the part being updated.
    void LoadThumbnail(CHANNELTYPE type);
    // The answer of LoadThumbnail; none when the service had no picture.
    void OnThumbnailFetched(CHANNELTYPE type, const std::string& file,
                            const std::shared_ptr<engine::Texture>& texture);

    // Opens the settings' list of the user's own animations of that kind.
    void ClickedSelect(CHANNELTYPE channeltype);
    void OnSelectedAnimation(ChannelAnimation& channelAnimation);
    void ClickedThumbnailScreenshot();
    void ClickedAcceptScreenshot();
    void ClickedRetryScreenshot();
    void ClickedThumbnailBack();
    static void SetMaxAlpha(engine::Texture& screenImage);

    engine::Task<void> ClickedUpload();
    // Back to the user's uploads during an update, else to the upload menu; also while busy.
    void ClickedBack() override;

    Part& PartOf(CHANNELTYPE type) { return type == CHANNELTYPE::BANNER ? banner_ : icon_; }
    const std::optional<std::string>& OnlineId() const { return onlineId_; }
    bool IsTakingScreenshot() const { return isTakingScreenshot_; }
    std::string Name() const;
    std::string Description() const;

    CHANNELTYPE selectionChannelType = CHANNELTYPE::ICON;

private:
    engine::Routine ShowChosenRoutine(engine::Ref<ChannelAnimation> chosen);
    engine::Routine CaptureRoutine();
    std::shared_ptr<engine::Texture> ReadCaptureArea() const;
    void EndCapture();
    void RefreshTitle(CHANNELTYPE type);
    void ShowThumbnail(CHANNELTYPE type, std::shared_ptr<engine::Texture> texture);
    std::filesystem::path UpdateThumbnailFile(CHANNELTYPE type) const;
    // The first local check that fails, as its popup; empty when all pass.
    std::string FirstFailedCheck() const;
    static void ShowUploaded(bool updated, bool verifiedCreator);
    static void ShowOverlayAndPointer(bool shown);

    std::optional<std::string> onlineId_;
    bool isTakingScreenshot_ = false;
    engine::Ref<engine::InputField> animationName_;
    engine::Ref<engine::InputField> animationDescription_;
    Part icon_;
    Part banner_;
    // Shown on the stage for its thumbnail; chosen once the picture is accepted.
    engine::Ref<ChannelAnimation> capturing_;
};

}  // namespace quilby
