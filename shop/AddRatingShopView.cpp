/*
 * Lets the user rate an animation with stars and a text, then send or delete that review through
 * the shop's web requests. Opening the editor fetches the stored review and puts its text, id and
 * stars into the members that the send and delete steps read later. Button and popup callbacks,
 * and coroutines after a wait, look the editor up again through the shop controller, because it
 * may be gone by then. Most finished requests end in a popup whose OK leads back to the ratings
 * list.
 */
#include "shop/AddRatingShopView.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "launcher/PopupController.h"
#include "shop/ExtensionMethods.h"
#include "shop/RatingShopView.h"
#include "shop/ReviewRecord.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

// Text of blanks alone must return early, since substr would throw on a start of npos. For "  ok "
// first is 2 and the last non-blank is 3, so the length is 3 - 2 + 1 = 2 and "ok" remains.
std::string Trim(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

AddRatingShopView::AddRatingShopView(engine::Node* root)
    : ShopView(
          root, [] {}, nullptr) {
    reviewDescription = root ? root->Find<engine::InputField>(kDescriptionPath) : nullptr;
    deleteReviewButton = root ? root->Find(kDeleteButtonPath) : nullptr;
    if (!reviewDescription || !deleteReviewButton)
        engine::Log::Error("The review editor lacks its text field or its delete button");
    SpawnStars();
}

// Null when the shop or its editor no longer exists. Callbacks and resumed coroutines go through
// this instead of a kept this pointer, which could dangle.
AddRatingShopView* AddRatingShopView::Live() {
    return ShopController::_instance ? ShopController::_instance->addRatingsView.get() : nullptr;
}

void AddRatingShopView::SpawnStars() {
    engine::Node* row = GetView() ? GetView()->Find(kStarsPath) : nullptr;
    if (!row) {
        engine::Log::Error("The review editor has no row for its stars");
        return;
    }
    for (int number = 1; number <= ReviewRecord::kMaxStars; ++number) {
        engine::Node* star = engine::Layouts::Instantiate(ShopController::kLayout, kStarTemplate, row);
        if (!star) return;
        star->SetName("Star" + std::to_string(number));
        // The key is the star's own number, counted from 1, so SetNewRating can compare it
        // directly with the rating.
        stars[number] = star->GetComponent<engine::Image>();
        if (auto* button = star->GetComponent<engine::Button>()) {
            // The number is captured by value, as the loop variable is gone by the time a star is
            // clicked.
            button->onClick.AddListener([number] {
                if (AddRatingShopView* editor = Live()) editor->SetNewRating(number);
            });
        }
    }
    SetNewRating(rating);
}

// Stores the rating before looking for the shop, so the value counts even when no colours are at
// hand. A rating of 3 gives stars 1 to 3 the clicked colour and the later ones the unclicked
// colour.
void AddRatingShopView::SetNewRating(int newRating) {
    rating = newRating;
    const ShopController* shop = ShopController::_instance;
    if (!shop) return;
    for (const auto& [number, star] : stars) {
        if (engine::Image* image = star.Get())
            image->SetColor(number <= rating ? shop->starClickedColor : shop->starUnclickedColor);
    }
}

engine::Task<void> AddRatingShopView::Show(std::string id) {
    ShopView::Show();
    animationId = std::move(id);
    // Hidden until the reply tells whether there is a review to delete; ShowReview turns it on
    // again for a non-empty id.
    if (engine::Node* button = deleteReviewButton.Get()) button->SetActive(false);
    engine::Task<WebReply> request = ShopController::SendRequest(
        WebRequestController::SendGetReview(animationId, ShopController::GetUserId()));
    const WebReply reply = co_await request;
    // After the wait, members are reached through self only, as this may have been destroyed
    // meanwhile.
    AddRatingShopView* self = Live();
    if (!self) co_return;
    // Whatever fails, the user counts as having no review yet.
    const std::optional<ReviewRecord> review =
        reply.Succeeded() ? ReviewRecord::Read(ExtensionMethods::GetJsonResponse(reply)) : std::nullopt;
    if (review)
        self->ShowReview(review->description, review->id, review->rating);
    else
        self->ShowReview("", "", kDefaultRating);
}

void AddRatingShopView::ShowReview(const std::string& text, const std::string& reviewId, int reviewStars) {
    if (engine::InputField* field = reviewDescription.Get()) field->SetText(text);
    // An empty id stands for no stored review: it hides the delete button and makes
    // ClickedDeleteReview return at once.
    existingReviewId = reviewId;
    if (engine::Node* button = deleteReviewButton.Get()) button->SetActive(!reviewId.empty());
    SetNewRating(reviewStars);
}

// Sends the trimmed text and the current stars. Success and status 409 each show a popup that
// leads back; after any other failure this method shows nothing and the editor stays open with its
// text.
engine::Task<void> AddRatingShopView::ClickedSendReview() {
    if (ShopController::IsHandlingRequest()) co_return;
    const std::string text = Trim(reviewDescription ? reviewDescription->GetText() : std::string());
    engine::Task<WebReply> request =
        ShopController::SendRequest(WebRequestController::SendAddReview(animationId, text, rating));
    const WebReply reply = co_await request;
    AddRatingShopView* self = Live();
    if (!self) co_return;
    if (reply.Succeeded())
        self->ShowResult("popup.sentreview");
    else if (reply.statusCode == 409)
        self->ShowResult("popup.cantreview");
}

void AddRatingShopView::ClickedDeleteReview() {
    if (ShopController::IsHandlingRequest() || existingReviewId.empty()) return;
    PopupController::ShowPopup("popup.deletereview", {.onYes =
                                                          [] {
                                                              // The question is closed before the deletion starts,
                                                              // so that closing cannot take down a popup the
                                                              // deletion puts up.
                                                              PopupController::ClosePopup();
                                                              if (AddRatingShopView* editor = Live())
                                                                  (void)editor->DeleteReview();
                                                          },
                                                      .onNo = [] { PopupController::ClosePopup(); }});
}

// Success leads back through ShowResult, while a failure shows a plain popup and leaves the editor
// open.
engine::Task<void> AddRatingShopView::DeleteReview() {
    engine::Task<WebReply> request =
        ShopController::SendRequest(WebRequestController::SendDeleteReview(existingReviewId));
    const WebReply reply = co_await request;
    AddRatingShopView* self = Live();
    if (!self) co_return;
    if (reply.Succeeded())
        self->ShowResult("popup.reviewdeleted");
    else
        PopupController::ShowPopup("popup.cantdeletereview");
}

void AddRatingShopView::ShowResult(const std::string& id) {
    PopupController::ShowPopup(id, {.onOk = [] {
                                   if (AddRatingShopView* editor = Live()) editor->ClickedBack();
                               }});
}

// Returns to the ratings of the same animation, and does nothing while a request is running.
void AddRatingShopView::ClickedBack() {
    ShopController* shop = ShopController::_instance;
    if (ShopController::IsHandlingRequest() || !shop) return;
    (void)shop->ratingsView->Show(animationId, false, 1);
}

}  // namespace quilby
