/*
 * Fills and runs the page of one animation: a web answer supplies its texts and flags, a second
 * request the user's rank, and the buttons then act on the stored id. Each opening with reset
 * replaces a shared token, and coroutines that hold a weak pointer to it stop when it has expired,
 * so a late answer cannot write into a newer opening. An empty id means that nothing is loaded
 * yet, and many click handlers return on it. Popup callbacks find the page again through the shop
 * controller instead of keeping a pointer to it.
 */
#include "shop/AnimationShopView.h"

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "animations/ChannelAnimation.h"
#include "animations/DateTime.h"
#include "animations/PreviewController.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "shop/AnswerFields.h"
#include "shop/ExtensionMethods.h"
#include "shop/QueryShopView.h"
#include "shop/RatingText.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

// A missing or non-array "tags" counts as no video. Entries that are not strings are skipped
// first, because get<std::string> throws on them. The match is exact, so "Video" does not count.
bool TaggedVideo(const nlohmann::json& element) {
    const auto tags = element.find("tags");
    if (tags == element.end() || !tags->is_array()) return false;
    for (const auto& tag : *tags) {
        if (tag.is_string() && tag.get<std::string>() == "video") return true;
    }
    return false;
}

void ClosePopup() {
    PopupController::ClosePopup();
}

}  // namespace

AnimationShopView::AnimationShopView(engine::Node* root)
    : ShopView(
          root, [] {}, nullptr) {}

// The shop holds the page as a more general view, so the cast also yields null when that view is
// of another type or not set.
AnimationShopView* AnimationShopView::Get() {
    return ShopController::_instance
               ? dynamic_cast<AnimationShopView*>(ShopController::_instance->browseAnimationView.get())
               : nullptr;
}

// A missing part is logged only while the root exists; with the root gone, null comes back
// silently. Callers therefore have to check the result.
engine::Node* AnimationShopView::Part(const char* path) const {
    engine::Node* root = view.Get();
    engine::Node* part = root ? root->Find(path) : nullptr;
    if (root && !part) engine::Log::Error(std::string("The animation page has no \"") + path + "\"");
    return part;
}

void AnimationShopView::SetShown(const char* path, bool shown) const {
    if (engine::Node* part = Part(path)) part->SetActive(shown);
}

void AnimationShopView::SetText(const char* path, const std::string& text) const {
    engine::Node* part = Part(path);
    if (auto* element = part ? part->GetComponent<engine::Text>() : nullptr) element->SetText(text);
}

std::shared_ptr<engine::Texture> AnimationShopView::TempThumbnail() {
    return ShopController::_instance ? ShopController::_instance->tempThumbnail : nullptr;
}

std::shared_ptr<engine::Texture> AnimationShopView::NotFoundThumbnail() {
    return ShopController::_instance ? ShopController::_instance->notFoundThumbnail : nullptr;
}

// --- Showing ---

void AnimationShopView::Show() {
    ShopView::Show();
}

void AnimationShopView::ShowWithoutChanging() {
    Show();
}

engine::Task<void> AnimationShopView::Show(engine::Button* listRow, std::string id,
                                           engine::Ref<engine::RawImage> iconSource,
                                           engine::Ref<engine::RawImage> bannerSource, double rating,
                                           bool reset, bool isReview) {
    Show();
    // Without reset the page comes back with its old contents and no request is made, so the other
    // arguments go unused.
    if (!reset) co_return;
    // Clearing the id first disables the handlers that check it, so a click during the fetch
    // cannot act on the previous animation.
    animationId_.clear();
    animationBundle_ = 0;
    isLoadingAnim_ = isHearted_ = isVideo_ = hasIcon_ = hasBanner_ = previewedIcon_ = previewedBanner_ =
        false;
    listRow_ = listRow;
    isReview_ = isReview;
    ShowReviewMode();
    SetShown(kStats, false);
    // Dropping the old token expires the weak pointers of earlier openings, as this member is its
    // only owner. They expire as well when the page is destroyed, so a resumed coroutine can test
    // its local copy before it touches a member.
    opening_ = std::make_shared<const int>(0);
    const std::weak_ptr<const int> opening = opening_;
    engine::Task<WebReply> fetching = WebRequestController::SendGetAnimation(id);
    const WebReply reply = co_await ShopController::SendRequest(std::move(fetching));
    if (opening.expired()) co_return;
    if (!reply.Succeeded()) {
        // Only a 404 is explained here, and its OK leads back to the list. After any failure the
        // id stays empty and the stats stay hidden.
        if (reply.statusCode == 404)
            PopupController::ShowPopup("popup.cantaccessanim", {.onOk = [] {
                                           if (QueryShopView* list = QueryShopView::Get()) list->Show();
                                       }});
        co_return;
    }
    engine::Task<void> filling = SpawnAnimation(ExtensionMethods::GetJsonResponse(reply),
                                                std::move(iconSource), std::move(bannerSource), rating);
    co_await filling;
}

void AnimationShopView::ShowReviewMode() {
    SetShown(kDownloadButton, !isReview_);
    SetShown(kHeartButton, !isReview_);
    SetShown(kRatingsButton, !isReview_);
    SetShown(kReviewButton, isReview_);
}

// Works in two stages: what the answer holds is shown at once, then the rank is awaited before the
// buttons and pictures that follow it are set. The answer is taken by value so that it outlives
// that wait.
engine::Task<void> AnimationShopView::SpawnAnimation(nlohmann::json answer,
                                                     engine::Ref<engine::RawImage> iconSource,
                                                     engine::Ref<engine::RawImage> bannerSource,
                                                     double rating) {
    // The id comes from the answer and not from the request. Once it is set, the handlers that
    // return on an empty id start to work.
    animationId_ = AnswerFields::Text(answer, "animationId");
    animationBundle_ = static_cast<int>(AnswerFields::Integer(answer, "bundle"));
    SetText(kTitle, AnswerFields::Text(answer, "name"));
    description_ = AnswerFields::Text(answer, "description");
    SetText(kDescription, description_);
    author_ = AnswerFields::Text(answer, "author");
    SetText(kAuthor,
            TextController::FillPlaceholders(TextController::GetTranslation("ap.title.byauthor"), {author_}));
    SetText(kCreation,
            TextController::FillPlaceholders(TextController::GetTranslation("ap.title.created"),
                                             {FormatDate(AnswerFields::Text(answer, "createdDate"))}));
    SetText(kUpdate,
            TextController::FillPlaceholders(TextController::GetTranslation("ap.title.updated"),
                                             {FormatDate(AnswerFields::Text(answer, "updatedDate"))}));
    SetText(kDownloads, FormatDownloads(AnswerFields::Integer(answer, "downloads")));
    // The rating is the one the list row passed in; the answer is not asked for it.
    SetText(kStars, FormatRating(rating));
    hasIcon_ = AnswerFields::Flag(answer, "hasIcon");
    hasBanner_ = AnswerFields::Flag(answer, "hasBanner");
    isHearted_ = AnswerFields::Flag(answer, "isLiked");
    ColorHeart();

    // A further wait needs its own check, since another opening may begin while the rank is being
    // fetched.
    const std::weak_ptr<const int> opening = opening_;
    engine::Task<UserRank> asking = WebRequestController::SendGetRank();
    const UserRank rank = co_await ShopController::SendRequest(std::move(asking));
    if (opening.expired()) co_return;
    // Both comparisons are strict: VERIFIED itself may not review, and MOD itself may not delete
    // another user's animation. Authors may delete their own, but in review mode the delete button
    // stays hidden for everyone.
    canReview_ = rank > UserRank::VERIFIED;
    ColorAnimationDeleteButton(!isReview_ &&
                               (ShopController::GetUserName() == author_ || rank > UserRank::MOD));

    isVideo_ = TaggedVideo(answer);
    SetShown(kDownloadVideo, isVideo_);
    SetShown(kDownloadRegular, !isVideo_);
    ShowPart(CHANNELTYPE::ICON, iconSource);
    ShowPart(CHANNELTYPE::BANNER, bannerSource);
    ColorFileUninstallButton();
    // Shown last, so the stats appear only when the page has been filled.
    SetShown(kStats, true);
}

// The list row's picture when it has one of its own, else the service's.
void AnimationShopView::ShowPart(CHANNELTYPE type, const engine::Ref<engine::RawImage>& source) {
    const bool icon = type == CHANNELTYPE::ICON;
    engine::Node* smallNode = Part(icon ? kIconThumbnail : kBannerThumbnail);
    engine::Node* largeNode = Part(icon ? kIconPreview : kBannerPreview);
    auto* small = smallNode ? smallNode->GetComponent<engine::RawImage>() : nullptr;
    auto* large = largeNode ? largeNode->GetComponent<engine::RawImage>() : nullptr;
    // Both sizes get the placeholder first, which also removes the picture of the animation shown
    // before while a new one loads.
    for (engine::RawImage* image : {small, large}) {
        if (!image) continue;
        image->SetTexture(TempThumbnail());
        image->GetNode()->SetActive(true);
    }
    const engine::RawImage* row = source.Get();
    const std::shared_ptr<engine::Texture> texture = row ? row->GetTexture() : nullptr;
    // The row's picture is reused only if it is set, is not the shared placeholder and is visible.
    // A placeholder means the row's own load has not delivered, so copying it would leave the page
    // without the real picture.
    if (texture && texture != TempThumbnail() && row->GetNode()->ActiveInHierarchy()) {
        for (engine::RawImage* image : {small, large}) {
            if (image) image->SetTexture(texture);
        }
        return;
    }
    LoadThumbnail(small, animationId_, type, false);
    // Only the large picture asks for the not-found replacement; the small one passes null for it.
    LoadThumbnail(large, animationId_, type, true);
}

void AnimationShopView::LoadThumbnail(engine::Ref<engine::RawImage> target, const std::string& animId,
                                      CHANNELTYPE type, bool sendReplacement) {
    WebRequestController::SendDownloadThumbnail(animId, type, std::move(target),
                                                sendReplacement ? NotFoundThumbnail() : nullptr);
}

std::string AnimationShopView::FormatDate(const std::string& isoDateTime) {
    const std::optional<DateTime> time = ParseDateTime(isoDateTime);
    if (!time) return {};
    // floor rounds towards the past also for times before 1970, where a plain cast would round
    // towards zero: -1.5 seconds becomes -2, not -1.
    const std::time_t seconds =
        static_cast<std::time_t>(std::chrono::floor<std::chrono::seconds>(time->time_since_epoch()).count());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return {};
    char text[32];
    // strftime returns 0 when the text does not fit, and that becomes an empty string. A date such
    // as 05/11/2024 takes 10 characters and the terminator, well within the 32.
    return std::strftime(text, sizeof text, kDatePattern, &local) ? std::string(text) : std::string();
}

void AnimationShopView::ClickedBack() {
    // Leaving is refused during a preview or a request. Callers that lead back through here, such
    // as the popup after an uninstall, are bound by the same rule.
    if (IsPreviewing() || ShopController::IsHandlingRequest()) return;
    Hide();
    if (QueryShopView* list = QueryShopView::Get()) list->Show();
}

// --- Previews ---

bool AnimationShopView::IsPreviewing() const {
    // The flag covers fetching and decoding, the controller the open stage. The routine clears the
    // flag only after it has asked for the stage.
    return isLoadingAnim_ || PreviewController::IsOpen();
}

void AnimationShopView::ClickedPreviewIcon() {
    (void)Preview(CHANNELTYPE::ICON);
}

void AnimationShopView::ClickedPreviewBanner() {
    (void)Preview(CHANNELTYPE::BANNER);
}

// A copy at the service's bundle is shown as it is; any other is fetched again into the temporary
// folder. The preview guard stands from here on, so that back cannot leave while the part is fetched.
engine::Task<void> AnimationShopView::Preview(CHANNELTYPE type) {
    if (animationId_.empty() || ShopController::IsHandlingRequest() || IsPreviewing()) co_return;
    // The id becomes part of a file name below, so one that does not qualify as a plain file name
    // ends the preview here.
    if (!ShopController::IsPlainFileName(animationId_)) co_return;
    const std::string name = ShopController::PackageFileName(type, animationId_, false);
    // A temporary copy takes precedence over an installed one, and its info is then read under the
    // temporary package name.
    const bool hasTemp = SaveManager::HasTempChannel(animationId_, type);
    bool isCurrent = false;
    if (hasTemp || SaveManager::HasOnlineChannel(animationId_, type)) {
        const std::optional<OnlineInfo> info =
            hasTemp ? ChannelController::GetOnlineInfo(
                          ShopController::PackageFileName(type, animationId_, true), false, true)
                    : ChannelController::GetOnlineInfo(name, true, false);
        // Info that cannot be read counts as outdated. With bundle 6 at the service, a local 6 or
        // 7 is shown as it is and a local 5 is fetched again.
        isCurrent = info && info->bundle >= animationBundle_;
        if (!isCurrent) engine::Log::Info("Updating " + animationId_ + " to preview it!");
    } else {
        engine::Log::Info("Downloading " + animationId_ + " to preview it!");
    }
    isLoadingAnim_ = true;
    if (!isCurrent) {
        const std::weak_ptr<const int> opening = opening_;
        // The result is not checked here: if no package can be loaded afterwards, the routine
        // shows the popup for it.
        engine::Task<bool> downloading = ShopController::DownloadAnimation(type, animationId_, true);
        (void)co_await downloading;
        // The loading flag needs no clearing here: a newer opening has already reset it, or the
        // page is gone and must not be touched.
        if (opening.expired()) co_return;
    }
    (type == CHANNELTYPE::ICON ? previewedIcon_ : previewedBanner_) = true;
    // The routine clears the loading flag when it ends. Without a shop no routine runs, so the
    // flag is cleared here, or the page would refuse to go back or preview again.
    if (ShopController* shop = ShopController::_instance)
        shop->StartRoutine(LoadPreviewAnimationRoutine(name));
    else
        isLoadingAnim_ = false;
}

// Loads the package by name and waits frame by frame until its media is ready. Both outcomes,
// popup or preview, reach the last line, which releases the page.
engine::Routine AnimationShopView::LoadPreviewAnimationRoutine(std::string fileName) {
    ChannelAnimation* animation = ChannelController::GetOrLoadChannelAnimation(fileName, true, true);
    if (!animation) {
        PopupController::ShowPopup("popup.typeunavailable");
    } else {
        // Its media decodes once asked for; a picture that cannot be read comes in as the missing one.
        while (!animation->RequestMedia() || !animation->FinishedLoading()) co_await engine::WaitFrame();
        PreviewController::ShowDecoy(animation, true, false, false);
    }
    // Cleared after ShowDecoy and not before, so that back is not let through between loading and
    // the opening of the stage.
    isLoadingAnim_ = false;
}

// --- Installing and uninstalling ---

void AnimationShopView::ClickedDownload() {
    // An empty id, a preview or a running request makes the click do nothing. A regular animation
    // installs at once, a video one only after a yes.
    if (animationId_.empty() || IsPreviewing() || ShopController::IsHandlingRequest()) return;
    if (!isVideo_) return DownloadAnimation();
    PopupController::ShowPopup("popup.videoanim", {.onYes =
                                                       [] {
                                                           ClosePopup();
                                                           if (AnimationShopView* page = Get())
                                                               page->DownloadAnimation();
                                                       },
                                                   .onNo = ClosePopup});
}

void AnimationShopView::DownloadAnimation() {
    (void)ShopController::TryDownloadAnimation(animationId_, animationBundle_, hasIcon_, hasBanner_, true,
                                               listRow_.Get());
}

void AnimationShopView::ClickedUninstall() {
    if (isReview_ || animationId_.empty()) return;
    // With neither part installed there is nothing to remove, so no question is asked. One part is
    // enough to go on.
    if (!SaveManager::HasOnlineChannel(animationId_, CHANNELTYPE::ICON) &&
        !SaveManager::HasOnlineChannel(animationId_, CHANNELTYPE::BANNER))
        return;
    PopupController::ShowPopup("popup.uninstallanim", {.onYes =
                                                           [] {
                                                               if (AnimationShopView* page = Get())
                                                                   page->Uninstall();
                                                           },
                                                       .onNo = ClosePopup});
}

// Deletes whichever parts are installed; a part that yields no animation is skipped. The buttons
// are refreshed afterwards, because the page's own button is set from what is still saved.
void AnimationShopView::Uninstall() {
    for (const CHANNELTYPE type : {CHANNELTYPE::ICON, CHANNELTYPE::BANNER}) {
        const std::string name = ShopController::PackageFileName(type, animationId_, false);
        if (ChannelAnimation* installed = ChannelController::GetOrLoadChannelAnimation(name, true, false))
            ChannelController::DeleteChannelAnimation(installed, true);
    }
    RecolorUninstallListButton(listRow_.Get());
    ColorFileUninstallButton();
    PopupController::ShowPopup("popup.animuninstalled", {.onOk = [] {
                                   if (AnimationShopView* page = Get()) page->ClickedBack();
                               }});
}

// Depends on the saved files alone, so it has to be called again after an install or removal.
// Either part keeps the button visible.
void AnimationShopView::ColorFileUninstallButton() {
    SetShown(kUninstallButton,
             !animationId_.empty() && (SaveManager::HasOnlineChannel(animationId_, CHANNELTYPE::ICON) ||
                                       SaveManager::HasOnlineChannel(animationId_, CHANNELTYPE::BANNER)));
}

// --- Liking ---

engine::Task<void> AnimationShopView::ClickedHeart() {
    if (animationId_.empty() || ShopController::IsHandlingRequest() || isReview_) co_return;
    // The target state, 0 for a liked animation and 1 otherwise, is fixed before the waits
    // together with the id. The request thus matches what the user saw when clicking.
    const int wanted = isHearted_ ? 0 : 1;
    const std::weak_ptr<const int> opening = opening_;
    const std::string id = animationId_;
    engine::Task<bool> checking = ShopController::IsLoggedIn(true);
    const bool loggedIn = co_await checking;
    // The login check may take a while, so the opening is tested again before the like is sent.
    if (!loggedIn || opening.expired()) co_return;
    engine::Task<WebReply> liking = WebRequestController::SendHeartAnimation(wanted, id);
    const WebReply reply = co_await ShopController::SendRequest(std::move(liking));
    if (!reply.Succeeded() || opening.expired()) co_return;
    // The heart changes only after the service has accepted, so a failed request leaves the old
    // state and colour.
    isHearted_ = wanted == 1;
    ColorHeart();
}

void AnimationShopView::ColorHeart() {
    const ShopController* shop = ShopController::_instance;
    engine::Node* heart = Part(kHeart);
    auto* image = heart ? heart->GetComponent<engine::Image>() : nullptr;
    if (shop && image) image->SetColor(isHearted_ ? shop->heartedAnimColor : shop->notHeartedAnimColor);
}

// --- Deleting from the service ---

void AnimationShopView::ClickedDelete() {
    // Starts a chain of two questions; the request is sent only after a yes to both.
    if (animationId_.empty() || ShopController::IsHandlingRequest() || isReview_) return;
    PopupController::ShowPopup("popup.deleteonlineanim.1", {.onYes =
                                                                [] {
                                                                    if (AnimationShopView* page = Get())
                                                                        page->ConfirmDelete();
                                                                },
                                                            .onNo = ClosePopup});
}

void AnimationShopView::ConfirmDelete() {
    PopupController::ShowPopup("popup.deleteonlineanim.2", {.onYes =
                                                                [] {
                                                                    ClosePopup();
                                                                    if (AnimationShopView* page = Get())
                                                                        (void)page->DeleteAnimation();
                                                                },
                                                            .onNo = ClosePopup});
}

// Told as deleted whatever the service answered; the installed copy stays.
engine::Task<void> AnimationShopView::DeleteAnimation() {
    // Checked again because a request may have begun while the questions were open.
    if (ShopController::IsHandlingRequest()) co_return;
    engine::Task<WebReply> deleting = WebRequestController::SendDeleteAnimation(animationId_);
    (void)co_await ShopController::SendRequest(std::move(deleting));
    // No member is used after the wait. The callback finds the page through Get, which may return
    // null by then.
    PopupController::ShowPopup("popup.deletedonlineanim", {.onOk = [] {
                                   if (AnimationShopView* page = Get()) page->AfterDelete();
                               }});
}

void AnimationShopView::AfterDelete() {
    // The row is only hidden, so the list does not show the deleted animation when ClickedBack
    // returns to it. A row that no longer exists is passed over.
    if (engine::Button* row = listRow_.Get()) row->GetNode()->SetActive(false);
    ClickedBack();
}

void AnimationShopView::ColorAnimationDeleteButton(bool isMine) {
    SetShown(kDeleteButton, isMine);
}

// --- Elsewhere ---

void AnimationShopView::ClickedRating() {
    if (isReview_ || animationId_.empty() || !ShopController::_instance) return;
    (void)ShopController::_instance->ratingsView->Show(animationId_, false, 1);
}

void AnimationShopView::ClickedDescription() {
    if (ShopController::IsHandlingRequest()) return;
    PopupController::ShowPopup(description_);
}

void AnimationShopView::ClickedAuthor() {
    if (ShopController::IsHandlingRequest() || author_.empty()) return;
    if (QueryShopView* list = QueryShopView::Get())
        (void)list->Show(SearchMode::AUTHOR_SEARCH, true, 1, "", author_);
}

// Each part the animation has must have been previewed in this opening. With an icon and no
// banner, the icon's preview is enough.
void AnimationShopView::ClickedReview() {
    if (!canReview_) return;
    if ((hasIcon_ && !previewedIcon_) || (hasBanner_ && !previewedBanner_)) {
        PopupController::ShowPopup("popup.mod.previewboth");
        return;
    }
    // The icon's package goes in first and is listed lower, so the banner's shows on top.
    const InspectedParts parts = GetInspectedParts();
    if (ShopController::_instance)
        ShopController::_instance->animationReviewView->Show(animationId_, parts.icon, parts.banner);
}

AnimationShopView::InspectedParts AnimationShopView::GetInspectedParts() const {
    // An id that is not a plain file name gives two null parts, as the names below are built from
    // it.
    if (!ShopController::IsPlainFileName(animationId_)) return {};
    // Braced values are evaluated from left to right, so the icon is loaded before the banner.
    return {ChannelController::GetOrLoadChannelAnimation("icon_" + animationId_ + ".zip", true, true),
            ChannelController::GetOrLoadChannelAnimation("banner_" + animationId_ + ".zip", true, true)};
}

}  // namespace quilby
