#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "animations/ChannelType.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"
#include "shop/SearchMode.h"
#include "shop/ShopView.h"

namespace engine {
class Button;
class Node;
class RawImage;
class Texture;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// The page of one animation of the service: its name, author, description, dates, downloads, rating and
// the pictures of its parts. From it either part previews on the preview stage (fetched into the
// temporary folder when no current copy is at hand), the animation installs (a video one after a
// question), is liked, uninstalled, deleted from the service by its author or an administrator, and
// leads to its author's other animations and to its ratings. In review mode a moderator previews the
// parts and goes on to the package inspection instead.
class AnimationShopView : public ShopView {
public:
    // The page's parts, under its root.
    static constexpr const char* kTitle = "Content/Title";
    static constexpr const char* kAuthor = "Content/AuthorButton/Title";
    static constexpr const char* kDescription = "Content/DescriptionButton/Title";
    static constexpr const char* kCreation = "Content/Dates/Created";
    static constexpr const char* kUpdate = "Content/Dates/Updated";
    // Hidden from an opening until the page is filled.
    static constexpr const char* kStats = "Content/Stats";
    static constexpr const char* kStars = "Content/Stats/Stars/Title";
    static constexpr const char* kDownloads = "Content/Stats/Downloads/Title";
    static constexpr const char* kIconThumbnail = "Content/Header/Icon";
    static constexpr const char* kBannerThumbnail = "Content/Header/Banner";
    static constexpr const char* kIconPreview = "Content/Previews/IconPreview";
    static constexpr const char* kBannerPreview = "Content/Previews/BannerPreview";
    static constexpr const char* kDownloadButton = "Content/Buttons/DownloadButton";
    static constexpr const char* kDownloadRegular = "Content/Buttons/DownloadButton/Regular";
    static constexpr const char* kDownloadVideo = "Content/Buttons/DownloadButton/Video";
    static constexpr const char* kHeartButton = "Content/Buttons/HeartButton";
    static constexpr const char* kHeart = "Content/Buttons/HeartButton/Heart";
    static constexpr const char* kUninstallButton = "Content/Buttons/UninstallButton";
    static constexpr const char* kDeleteButton = "Content/Buttons/DeleteButton";
    static constexpr const char* kRatingsButton = "Content/Buttons/RatingsButton";
    static constexpr const char* kReviewButton = "Content/Buttons/ReviewButton";
    static constexpr const char* kDatePattern = "%d/%m/%Y";

    explicit AnimationShopView(engine::Node* view);

    // The shop's animation page, or null.
    static AnimationShopView* Get();

    // Shows the page as it is.
    void Show() override;
    // Shows the page; with reset, loads the animation id. iconSource and bannerSource are the list row's
    // pictures, rating its average rating.
    engine::Task<void> Show(engine::Button* listRow, std::string id, engine::Ref<engine::RawImage> iconSource,
                            engine::Ref<engine::RawImage> bannerSource, double rating, bool reset,
                            bool isReview);
    // The page as it was, review mode kept: for the screens that return to it.
    void ShowWithoutChanging();
    void ClickedBack() override;

    void ClickedPreviewIcon();
    void ClickedPreviewBanner();
    engine::Task<void> Preview(CHANNELTYPE type);
    engine::Routine LoadPreviewAnimationRoutine(std::string fileName);
    bool IsPreviewing() const;

    void ClickedDownload();
    void DownloadAnimation();
    engine::Task<void> ClickedHeart();
    void ColorHeart();
    void ClickedUninstall();
    void ColorFileUninstallButton();
    void ClickedDelete();
    engine::Task<void> DeleteAnimation();
    void ColorAnimationDeleteButton(bool isMine);
    void ClickedRating();
    void ClickedDescription();
    void ClickedAuthor();
    void ClickedReview();
    static void LoadThumbnail(engine::Ref<engine::RawImage> target, const std::string& animId,
                              CHANNELTYPE type, bool sendReplacement);

    // The two parts the package inspection is given, temporary copies first; either may be missing.
    struct InspectedParts {
        ChannelAnimation* icon = nullptr;
        ChannelAnimation* banner = nullptr;
    };
    InspectedParts GetInspectedParts() const;

    // "dd/MM/yyyy" of an ISO 8601 date-time in local time; empty when it does not read as one.
    static std::string FormatDate(const std::string& isoDateTime);

    const std::string& GetAnimationId() const { return animationId_; }
    bool IsHearted() const { return isHearted_; }
    bool IsReview() const { return isReview_; }
    bool CanReview() const { return canReview_; }

private:
    engine::Task<void> SpawnAnimation(nlohmann::json answer, engine::Ref<engine::RawImage> iconSource,
                                      engine::Ref<engine::RawImage> bannerSource, double rating);
    void ShowPart(CHANNELTYPE type, const engine::Ref<engine::RawImage>& source);
    void ShowReviewMode();
    void Uninstall();
    void ConfirmDelete();
    void AfterDelete();
    engine::Node* Part(const char* path) const;
    void SetShown(const char* path, bool shown) const;
    void SetText(const char* path, const std::string& text) const;
    static std::shared_ptr<engine::Texture> TempThumbnail();
    static std::shared_ptr<engine::Texture> NotFoundThumbnail();

    std::string animationId_;
    int animationBundle_ = 0;
    bool isLoadingAnim_ = false;
    bool isHearted_ = false;
    bool isVideo_ = false;
    engine::Ref<engine::Button> listRow_;
    bool hasIcon_ = false;
    bool hasBanner_ = false;
    bool previewedIcon_ = false;
    bool previewedBanner_ = false;
    bool isReview_ = false;
    bool canReview_ = false;
    std::string author_;
    std::string description_;
    // Replaced by every opening: an older opening's answers find it expired and drop.
    std::shared_ptr<const int> opening_ = std::make_shared<const int>(0);
};

}  // namespace quilby
