#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "animations/ChannelType.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "shop/ShopView.h"

namespace engine {
class Node;
}  // namespace engine

namespace quilby {

class AnimatedImage;
class ChannelAnimation;

// A moderator's look inside an upload that awaits review: both packages unpacked afresh into the review
// folder, every file listed by name with its picture (media that no layer uses and unexpected files in
// red with the warning picture), any layer shown alone on the preview stage, and the decision.
class ReviewShopView : public ShopView {
public:
    static constexpr const char* kContentPath = "Content/Scroll View/Viewport/Content";
    // The last children of the list are the screen's own (the hint and the decision buttons).
    static constexpr int kFixedParts = 5;
    static constexpr const char* kItemTemplate = "PackageItem";
    static constexpr const char* kIconSeparatorTemplate = "IconSeparator";
    static constexpr const char* kBannerSeparatorTemplate = "BannerSeparator";
    // A plain layer is shown this wide, as a share of the screen's width.
    static constexpr float kShownWidth = 0.85f;

    explicit ReviewShopView(engine::Node* view);
    ~ReviewShopView() override;

    using ShopView::Show;
    // Lists the packages of an upload, `lower` first and `upper` above it (each part below its
    // separator); either may be missing.
    void Show(std::string animId, ChannelAnimation* lower, ChannelAnimation* upper);
    void LoadAnimation(ChannelAnimation* anim);
    void SpawnItem(const ChannelAnimation& animation, const std::filesystem::path& path);
    // The layer alone on the stage: reset to its plain state at kShownWidth, or as it plays.
    void OnClickImage(const AnimatedImage& image);
    void OnLongClick(const AnimatedImage& image);
    void ClickedApprove();
    void ClickedReject();
    engine::Task<void> ReviewAnimation(bool approve);
    void ClickedBack() override;

    // Where a package of this kind and animation id is unpacked for inspection.
    static std::filesystem::path ReviewFolder(CHANNELTYPE type, const std::string& animationId);

private:
    static ReviewShopView* Live();
    void ClearList();
    void ListPackage(const ChannelAnimation& anim, const std::filesystem::path& package);
    void InsertSeparator(CHANNELTYPE type);
    void ShowAlone(const AnimatedImage& image, bool plain);
    void Decide(bool approve);

    engine::Ref<engine::Node> content;
    std::string animId;
    std::unique_ptr<ChannelAnimation> previewIcon;
    std::unique_ptr<ChannelAnimation> previewBanner;
};

}  // namespace quilby
