#pragma once

#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "shop/ShopView.h"
#include "shop/WebReply.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quilby {

// The reviews of one animation, a page at a time, with the user's own review button on the first page;
// or, for moderators, the reviews that users reported. A tap reads a review in full; a long press
// deletes it (moderators) or reports it (everyone else); a reported review's flag clears its reports.
class RatingShopView : public ShopView {
public:
    static constexpr const char* kRowTemplate = "ReviewRow";
    static constexpr const char* kContentPath = "Content/Scroll View/Viewport/Content";
    static constexpr const char* kAddButtonName = "AddReviewButton";
    static constexpr const char* kEditButtonName = "EditReviewButton";
    static constexpr const char* kPageTextPath = "Pages/PageText";
    static constexpr const char* kWelcomeKey = "HasOpenedRatings";

    explicit RatingShopView(engine::Node* view);

    using ShopView::Show;
    // The page of an animation's reviews; without an animation, the reported reviews (moderators).
    engine::Task<void> Show(std::string animationId, bool isReview, int newPage);
    engine::Task<void> FindFlaggedReviews();
    void SpawnReview(const nlohmann::json& review, bool areWeMod);
    engine::Task<void> ApproveReview(std::string id);
    engine::Task<void> DeleteReview(std::string id);
    engine::Task<void> ReportReview(std::string id);
    void SetMaxPage(int maxPage);
    void ClickedLeftArrow();
    void ClickedRightArrow();
    engine::Task<void> ClickedRating();
    void ClickedBack() override;

    // The row colour of a review with this many stars: from reviewBadColor at 0 to reviewGoodColor at 5.
    static glm::vec4 TintFor(int rating);

    int currentPage = 1;

private:
    static RatingShopView* Live();
    // Stale once a later Show has begun: its answers must not mix into the newer list.
    bool IsCurrentLoad(int load) const { return load == loadNumber; }
    void ClearRows();
    // The page count and the rows of a list answer.
    void ShowPage(const WebReply& reply, bool areWeMod);
    void ShowOwnReviewButton(bool hasReview);
    void HideOwnReviewButtons();
    void ShowWelcomeOnce();
    void Reload();

    int currentMaxPage = 1;
    engine::Ref<engine::Node> content;
    engine::Ref<engine::Node> addReviewButton;
    engine::Ref<engine::Node> editReviewButton;
    engine::Ref<engine::Text> reviewPageText;
    std::string animationId;
    bool isReview = false;
    int loadNumber = 0;
};

}  // namespace quilby
