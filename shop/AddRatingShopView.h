#pragma once

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "shop/ShopView.h"

namespace engine {
class Image;
class InputField;
class Node;
}  // namespace engine

namespace quilby {

// The user's own review of one animation: one to five stars (three until chosen) and a text, sent as a
// new review or a changed one, or deleted.
class AddRatingShopView : public ShopView {
public:
    static constexpr const char* kStarTemplate = "ReviewStar";
    static constexpr const char* kStarsPath = "Content/Stars";
    static constexpr const char* kDescriptionPath = "Content/Description/Vector/Text";
    static constexpr const char* kDeleteButtonPath = "Buttons/DeleteReviewButton";
    static constexpr int kDefaultRating = 3;

    explicit AddRatingShopView(engine::Node* view);

    using ShopView::Show;
    // Shows the editor for the animation with the user's review, or empty with three stars.
    engine::Task<void> Show(std::string id);
    void SpawnStars();
    void SetNewRating(int newRating);
    engine::Task<void> ClickedSendReview();
    void ClickedDeleteReview();
    engine::Task<void> DeleteReview();
    void ClickedBack() override;

    std::string existingReviewId;

private:
    static AddRatingShopView* Live();
    void ShowResult(const std::string& id);
    void ShowReview(const std::string& text, const std::string& reviewId, int reviewStars);

    std::string animationId;
    int rating = kDefaultRating;
    std::map<int, engine::Ref<engine::Image>> stars;
    engine::Ref<engine::InputField> reviewDescription;
    engine::Ref<engine::Node> deleteReviewButton;
};

}  // namespace quilby
