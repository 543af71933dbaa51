/*
 * Fills the ratings screen, either with one animation's reviews or, when Show gets an empty id,
 * with the reviews users have flagged. Show records what is on display, raises loadNumber and
 * empties the list, then asks the service step by step and hands the answer to ShowPage, which
 * builds a row per readable review. While loading, the view is touched only after Live() and a
 * load check, so an answer for a screen that is gone or has moved on is dropped. Row handlers
 * capture plain copies and find the view again when pressed. A successful approval or deletion
 * ends in Reload of the same page.
 */
#include "shop/RatingShopView.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "settings/LongClickButton.h"
#include "shop/AddRatingShopView.h"
#include "shop/AnimationShopView.h"
#include "shop/ExtensionMethods.h"
#include "shop/ReviewRecord.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

// A path the row template lacks is logged and skipped, so the rest of the row is still filled.
void SetText(engine::Node& row, const char* path, const std::string& text) {
    if (auto* element = row.Find<engine::Text>(path))
        element->SetText(text);
    else
        engine::Log::Error(std::string("A review row has no text \"") + path + "\"");
}

void Popup(const std::string& id) {
    PopupController::ShowPopup(id);
}

// A yes/no question whose yes closes it and runs the action; no just closes it.
void Ask(const std::string& id, const std::string& name, std::function<void()> onYes) {
    PopupController::ShowPopup(id, {.replacements = {name},
                                    .onYes =
                                        [onYes = std::move(onYes)] {
                                            // Closing comes first: done after the action, it could
                                            // close a popup the action had just opened.
                                            PopupController::ClosePopup();
                                            onYes();
                                        },
                                    .onNo = [] { PopupController::ClosePopup(); }});
}

}  // namespace

// Missing parts are logged rather than fatal: their references stay empty, and the methods that
// use them test them first.
RatingShopView::RatingShopView(engine::Node* root)
    : ShopView(
          root, [] {}, nullptr) {
    engine::Node* list = root ? root->Find(kContentPath) : nullptr;
    content = list;
    addReviewButton = list ? list->Find(kAddButtonName) : nullptr;
    editReviewButton = list ? list->Find(kEditButtonName) : nullptr;
    reviewPageText = root ? root->Find<engine::Text>(kPageTextPath) : nullptr;
    if (!list || !addReviewButton || !editReviewButton || !reviewPageText)
        engine::Log::Error("The ratings screen lacks its list, its review buttons or its page text");
}

// Coroutines and row handlers use this lookup in place of their own "this", which may have been
// destroyed by the time they run on.
RatingShopView* RatingShopView::Live() {
    return ShopController::_instance ? ShopController::_instance->ratingsView.get() : nullptr;
}

glm::vec4 RatingShopView::TintFor(int rating) {
    const ShopController* shop = ShopController::_instance;
    if (!shop) return glm::vec4(1);
    // Both sides are cast before dividing, since whole-number division would give 0 for anything
    // under 5 stars. With 3 stars the fraction is 0.6, a mix of 40% bad colour and 60% good
    // colour.
    const float fraction = static_cast<float>(rating) / static_cast<float>(ReviewRecord::kMaxStars);
    return glm::mix(shop->reviewBadColor, shop->reviewGoodColor, fraction);
}

// The id is taken by value because Reload and the arrows pass the member animationId itself, which
// this method then overwrites.
engine::Task<void> RatingShopView::Show(std::string id, bool reportedForm, int newPage) {
    ShopView::Show();
    currentPage = newPage;
    animationId = std::move(id);
    isReview = reportedForm;
    // Taken before the first await. If this load gets 4 and a later Show makes it 5, the answers
    // of load 4 fail IsCurrentLoad and add no rows.
    const int load = ++loadNumber;
    ClearRows();
    if (animationId.empty()) {
        HideOwnReviewButtons();
        engine::Task<void> flagged = FindFlaggedReviews();
        co_await flagged;
        co_return;
    }
    ShowWelcomeOnce();
    // Every await may outlive the shop: the view is looked up again after each.
    const std::string animation = animationId;
    // Kept locally like the id, as the members may belong to a later Show by the time an answer
    // arrives.
    const int page = currentPage;
    engine::Task<UserRank> rankRequest = ShopController::SendRequest(WebRequestController::SendGetRank());
    const UserRank rank = co_await rankRequest;
    // A rank above VERIFIED makes a long press on a row offer deletion instead of a report.
    const bool areWeMod = static_cast<int>(rank) > static_cast<int>(UserRank::VERIFIED);
    RatingShopView* self = Live();
    if (!self || !self->IsCurrentLoad(load)) co_return;
    // Both buttons are hidden until the next answer tells which one fits. On pages after the first
    // they stay hidden.
    self->HideOwnReviewButtons();
    engine::Task<WebReply> ownRequest = ShopController::SendRequest(
        WebRequestController::SendGetReview(animation, ShopController::GetUserId()));
    const WebReply own = co_await ownRequest;
    self = Live();
    if (!self || !self->IsCurrentLoad(load)) co_return;
    if (page == 1) self->ShowOwnReviewButton(own.Succeeded());
    engine::Task<WebReply> pageRequest =
        ShopController::SendRequest(WebRequestController::SendGetReviews(animation, page));
    const WebReply reviews = co_await pageRequest;
    self = Live();
    if (self && self->IsCurrentLoad(load) && reviews.Succeeded()) self->ShowPage(reviews, areWeMod);
}

engine::Task<void> RatingShopView::FindFlaggedReviews() {
    // Show has just raised loadNumber, so this reads the number of the load this call belongs to.
    const int load = loadNumber;
    const int page = currentPage;
    engine::Task<UserRank> rankRequest = ShopController::SendRequest(WebRequestController::SendGetRank());
    const UserRank rank = co_await rankRequest;
    RatingShopView* self = Live();
    if (!self || !self->IsCurrentLoad(load)) co_return;
    // The rank the service reports decides, whatever opened the screen: below MOD the user is sent
    // back before the flagged reviews are requested.
    if (static_cast<int>(rank) < static_cast<int>(UserRank::MOD)) co_return self->ClickedBack();
    engine::Task<WebReply> flaggedRequest =
        ShopController::SendRequest(WebRequestController::SendGetFlaggedReviews(page));
    const WebReply flagged = co_await flaggedRequest;
    self = Live();
    if (!self || !self->IsCurrentLoad(load)) co_return;
    // A 404 is treated as an empty queue rather than a failure: the user is told so, and OK leads
    // back.
    if (flagged.statusCode == 404) {
        PopupController::ShowPopup("popup.mod.noflaggedreviews", {.onOk = [] {
                                       if (RatingShopView* list = Live()) list->ClickedBack();
                                   }});
        co_return;
    }
    // Only ranks from MOD up get this far, so the rows are built with the moderator's actions.
    if (flagged.Succeeded()) self->ShowPage(flagged, true);
}

void RatingShopView::ShowPage(const WebReply& reply, bool areWeMod) {
    const nlohmann::json answer = ExtensionMethods::GetJsonResponse(reply);
    const auto pages = answer.find("pages");
    // Without a whole-number "pages" the count falls back to 1, which stops the right arrow at the
    // first page.
    SetMaxPage(pages != answer.end() && pages->is_number_integer() ? pages->get<int>() : 1);
    const auto rows = answer.find("reviews");
    if (rows == answer.end() || !rows->is_array()) return;
    for (const nlohmann::json& row : *rows) SpawnReview(row, areWeMod);
}

// A record that ReviewRecord::Read refuses gets no row, while the other reviews of the page still
// get theirs.
void RatingShopView::SpawnReview(const nlohmann::json& json, bool areWeMod) {
    const std::optional<ReviewRecord> review = ReviewRecord::Read(json);
    engine::Node* list = content.Get();
    if (!review || !list) return;
    engine::Node* row = engine::Layouts::Instantiate(ShopController::kLayout, kRowTemplate, list);
    if (!row) return;
    SetText(*row, "Title/Username/Title", review->username);
    SetText(*row, "Title/Stars/Title", std::to_string(review->rating));
    SetText(*row, "Review/Title", review->description);
    if (auto* image = row->GetComponent<engine::Image>()) image->SetColor(TintFor(review->rating));
    // The handlers below need their own copies: the record is a local and is gone when the row is
    // pressed.
    const std::string name = review->username;
    const std::string reviewId = review->id;
    if (auto* button = row->GetComponent<engine::Button>()) {
        const std::string whole = review->username + ":\n\n" + review->description;
        button->onClick.AddListener([whole] { Popup(whole); });
    }
    if (auto* hold = row->GetComponent<LongClickButton>()) {
        // Whether a hold deletes or reports is fixed when the row is built, from the rank learned
        // during that load.
        hold->onLongClick.AddListener([areWeMod, name, reviewId] {
            if (areWeMod)
                Ask("popup.mod.deletereview", name, [reviewId] {
                    if (RatingShopView* ratings = Live()) (void)ratings->DeleteReview(reviewId);
                });
            else
                Ask("popup.reportreview", name, [reviewId] {
                    if (RatingShopView* ratings = Live()) (void)ratings->ReportReview(reviewId);
                });
        });
    }
    engine::Node* flag = row->Find("Review/Flag");
    // Only the reported list switches the flag on and wires it; elsewhere it stays as the template
    // has it.
    if (!flag || !isReview) return;
    flag->SetActive(true);
    if (auto* button = flag->GetComponent<engine::Button>()) {
        button->onClick.AddListener([reviewId] {
            if (RatingShopView* ratings = Live()) (void)ratings->ApproveReview(reviewId);
        });
    }
}

// Does nothing while another request is running. Success reloads the page, so the list is asked
// for afresh rather than the row being removed by hand; on failure the list stays as it is.
engine::Task<void> RatingShopView::ApproveReview(std::string id) {
    if (ShopController::IsHandlingRequest()) co_return;
    engine::Task<WebReply> request = ShopController::SendRequest(WebRequestController::SendApproveRating(id));
    const WebReply reply = co_await request;
    if (RatingShopView* self = Live(); self && reply.Succeeded()) self->Reload();
}

engine::Task<void> RatingShopView::DeleteReview(std::string id) {
    if (ShopController::IsHandlingRequest()) co_return;
    engine::Task<WebReply> request = ShopController::SendRequest(WebRequestController::SendDeleteReview(id));
    const WebReply reply = co_await request;
    if (!reply.Succeeded()) co_return Popup("popup.cantdeletereview");
    // The list is reloaded only once the user confirms the popup, and only if the view still
    // exists then.
    PopupController::ShowPopup("popup.reviewdeleted", {.onOk = [] {
                                   if (RatingShopView* list = Live()) list->Reload();
                               }});
}

engine::Task<void> RatingShopView::ReportReview(std::string id) {
    if (ShopController::IsHandlingRequest()) co_return;
    engine::Task<bool> loggedIn = ShopController::IsLoggedIn(true);
    // Without a login nothing is sent.
    if (!co_await loggedIn) co_return;
    engine::Task<WebReply> request = ShopController::SendRequest(WebRequestController::SendReportReview(id));
    // A 409 gets its own message, since the review has already been reported; other failures share
    // a general one. The list is not reloaded in any of these cases.
    const WebReply reply = co_await request;
    if (reply.Succeeded())
        Popup("popup.reviewreported");
    else if (reply.statusCode == 409)
        Popup("popup.reviewalreadyreported");
    else
        Popup("popup.cantreportreview");
}

// The text pairs the count with currentPage, so Show must have set that first: page 2 of 7 reads
// "2/7".
void RatingShopView::SetMaxPage(int maxPage) {
    currentMaxPage = maxPage;
    if (engine::Text* text = reviewPageText.Get())
        text->SetText(std::to_string(currentPage) + "/" + std::to_string(maxPage));
}

// Together with the right arrow this keeps the page between 1 and currentMaxPage. Both ignore
// clicks while a request is running, and both keep the animation and the kind of list.
void RatingShopView::ClickedLeftArrow() {
    if (ShopController::IsHandlingRequest() || currentPage <= 1) return;
    (void)Show(animationId, isReview, currentPage - 1);
}

void RatingShopView::ClickedRightArrow() {
    if (ShopController::IsHandlingRequest() || currentPage >= currentMaxPage) return;
    (void)Show(animationId, isReview, currentPage + 1);
}

engine::Task<void> RatingShopView::ClickedRating() {
    // Copied before the await, as the view may show another animation, or be gone, once the login
    // check returns. An empty id, as in the reported list, opens no editor.
    const std::string animation = animationId;
    engine::Task<bool> loggedIn = ShopController::IsLoggedIn(true);
    if (!co_await loggedIn || animation.empty() || !ShopController::_instance) co_return;
    engine::Task<void> editor = ShopController::_instance->addRatingsView->Show(animation);
    co_await editor;
}

void RatingShopView::ClickedBack() {
    ShopController* shop = ShopController::_instance;
    if (ShopController::IsHandlingRequest() || !shop) return;
    // The reported list goes back to the upload screen, an animation's reviews to that animation's
    // page.
    if (isReview)
        shop->animationUploadView->Show();
    else if (AnimationShopView* page = AnimationShopView::Get())
        page->ShowWithoutChanging();
}

void RatingShopView::Reload() {
    (void)Show(animationId, isReview, currentPage);
}

void RatingShopView::ClearRows() {
    engine::Node* list = content.Get();
    if (!list) return;
    for (const auto& child : list->Children()) {
        // The two review buttons live in the same list as the rows and are reused by every load,
        // so they must survive the clearing.
        if (child.get() != addReviewButton.Get() && child.get() != editReviewButton.Get())
            engine::Destroy(child.get());
    }
}

void RatingShopView::HideOwnReviewButtons() {
    if (engine::Node* add = addReviewButton.Get()) add->SetActive(false);
    if (engine::Node* edit = editReviewButton.Get()) edit->SetActive(false);
}

// Exactly one of the two is shown: edit when the lookup of the user's own review succeeded, add
// otherwise.
void RatingShopView::ShowOwnReviewButton(bool hasReview) {
    if (engine::Node* add = addReviewButton.Get()) add->SetActive(!hasReview);
    if (engine::Node* edit = editReviewButton.Get()) edit->SetActive(hasReview);
}

void RatingShopView::ShowWelcomeOnce() {
    if (engine::Prefs::GetInt(kWelcomeKey, 0) != 0) return;
    // Stored and saved before the popup opens, so the welcome does not return even if the program
    // ends while it is showing.
    engine::Prefs::SetInt(kWelcomeKey, 1);
    engine::Prefs::Save();
    Popup("popup.ratingswelcome");
}

}  // namespace quilby
