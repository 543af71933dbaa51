/*
 * Runs a search and fills the result list from its answer. The long Show stores the mode, page and
 * overrides, clears the rows, sends what BuildSearch puts together and starts SpawnAnimation for
 * each object received, which waits for the row's rating before it asks for thumbnails and accepts
 * taps. query_ ties this together: a new search replaces it, and work still waiting for an older
 * one finds its weak pointer expired and stops. The arrows repeat Show with the stored values, and
 * a tap leads to the animation page or to the upload form.
 */
#include "shop/QueryShopView.h"

#include <nlohmann/json.hpp>

#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "shop/AnimationShopView.h"
#include "shop/AnswerFields.h"
#include "shop/ExtensionMethods.h"
#include "shop/QueryFiltersView.h"
#include "shop/RatingText.h"
#include "shop/SearchCategoriesView.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

void SetText(engine::Node* row, const char* path, const std::string& text) {
    // The row must not be null; a path that the layout lacks is skipped.
    if (auto* element = row->Find<engine::Text>(path)) element->SetText(text);
}

std::string SortName(int entry) {
    if (entry == 1) return "newest";
    if (entry == 2) return "oldest";
    // Entry 0 and any number without a name of its own.
    return "popular";
}

}  // namespace

// The base gets an empty back action, because where back leads depends on the search mode;
// ClickedBack decides that.
QueryShopView::QueryShopView(engine::Node* root)
    : ShopView(
          root, [] {}, nullptr),
      content_(root ? root->Find(kRowsPath) : nullptr) {
    if (root && !content_) engine::Log::Error(std::string("The result list has no \"") + kRowsPath + "\"");
}

QueryShopView* QueryShopView::Get() {
    return ShopController::_instance
               ? dynamic_cast<QueryShopView*>(ShopController::_instance->browseQueryView.get())
               : nullptr;
}

void QueryShopView::Show() {
    ShopView::Show();
}

// The strings are taken by value: the coroutine can outlast the caller's own, and the arrows pass
// this object's members, which are assigned again below.
engine::Task<void> QueryShopView::Show(SearchMode mode, bool reset, int newPage, std::string guid,
                                       std::string author) {
    Show();
    // Without a reset the list comes back as it was left, and the other arguments are ignored.
    if (!reset) co_return;
    searchMode_ = mode;
    currentPage = newPage;
    overrideGuidSearch_ = std::move(guid);
    overrideAuthor_ = std::move(author);
    DestroyRows();
    // Letting go of the old pointer makes the weak copies held by earlier searches and their rows
    // expire. Only its lifetime matters here, not the number in it.
    query_ = std::make_shared<const int>(newPage);
    const std::weak_ptr<const int> query = query_;
    engine::Task<WebReply> searching = WebRequestController::SendSearchAnimation(BuildSearch());
    const WebReply reply = co_await ShopController::SendRequest(std::move(searching));
    // Tested before any member is touched: after the wait the view may be gone or showing another
    // search.
    if (query.expired()) co_return;
    if (!reply.Succeeded()) {
        // Other failures end here too, with the list left empty and no popup from this view.
        if (reply.statusCode == 404) ShowQueryNotFound();
        co_return;
    }
    const nlohmann::json answer = ExtensionMethods::GetJsonResponse(reply);
    // A missing "pages" reads as 0, which keeps the right arrow from going on from page 1.
    SetMaxPage(static_cast<int>(AnswerFields::Integer(answer, "pages")));
    const auto animations = answer.find("animations");
    if (animations == answer.end() || !animations->is_array()) co_return;
    for (const nlohmann::json& element : *animations) {
        // Not awaited, so a slow rating holds up its own row and not the ones after it.
        if (element.is_object()) (void)SpawnAnimation(element);
    }
}

SearchRequest QueryShopView::BuildSearch() const {
    SearchRequest search;
    search.page = currentPage;
    switch (searchMode_) {
        // Review and author searches return early, so the search screen's text, the filters and
        // the guid do not narrow them.
        case SearchMode::REVIEW:
            search.sort = "oldest";
            search.overrideReview = true;
            return search;
        case SearchMode::AUTHOR_SEARCH:
            search.author = overrideAuthor_;
            return search;
        case SearchMode::REGULAR:
        case SearchMode::MY_ANIMATIONS:
            break;
    }
    if (const SearchCategoriesView* categories = SearchCategoriesView::Get()) {
        search.search = categories->SearchText();
        search.author = categories->AuthorText();
        search.sort = SortName(categories->SortEntry());
        // MY_ANIMATIONS shares the search screen's other fields but does not ask for favorites
        // only.
        search.onlyFavorites = searchMode_ == SearchMode::REGULAR && categories->onlyFavorites;
    }
    if (const QueryFiltersView* filters = QueryFiltersView::Get()) search.filters = filters->SearchFilters();
    search.overrideId = overrideGuidSearch_;
    return search;
}

// The rows go at the frame's end, and their thumbnails with them: nothing else holds those textures.
void QueryShopView::DestroyRows() {
    if (!content_) return;
    for (const auto& child : content_->Children()) engine::Destroy(child.get());
}

std::vector<engine::Node*> QueryShopView::Rows() const {
    std::vector<engine::Node*> rows;
    if (!content_) return rows;
    for (const auto& child : content_->Children()) {
        // Rows that DestroyRows has marked are still children until the frame ends, so they are
        // left out here.
        if (!child->IsDestroyed()) rows.push_back(child.get());
    }
    return rows;
}

void QueryShopView::ShowQueryNotFound() {
    PopupController::ShowPopup("popup.querynotfound", {.onOk = [] {
                                   // Looked up again when OK is pressed, since the list may be
                                   // gone by then.
                                   if (QueryShopView* list = Get()) list->ClickedBack();
                               }});
}

void QueryShopView::SetMaxPage(int maxPage) {
    // Kept even if the screen has no page text, because the right arrow compares with it. Page 2
    // of 7 shows as "2/7".
    currentMaxPage_ = maxPage;
    engine::Node* root = view.Get();
    if (auto* text = root ? root->Find<engine::Text>(kPageText) : nullptr)
        text->SetText(std::to_string(currentPage) + "/" + std::to_string(maxPage));
}

void QueryShopView::ClickedLeftArrow() {
    // Pages count from 1. Both arrows pass the stored mode and overrides on, so paging stays
    // within the same search.
    if (currentPage <= 1) return;
    (void)Show(searchMode_, true, currentPage - 1, overrideGuidSearch_, overrideAuthor_);
}

void QueryShopView::ClickedRightArrow() {
    if (currentPage >= currentMaxPage_) return;
    (void)Show(searchMode_, true, currentPage + 1, overrideGuidSearch_, overrideAuthor_);
}

// The element is taken by value because the answer it comes from goes when Show ends, while this
// may still be waiting for the rating.
engine::Task<void> QueryShopView::SpawnAnimation(nlohmann::json jToken) {
    engine::Node* parent = content_.Get();
    engine::Node* created =
        parent ? engine::Layouts::Instantiate(ShopController::kLayout, kRowTemplate, parent) : nullptr;
    if (!created) {
        engine::Log::Error("The result list cannot make its rows");
        co_return;
    }
    // Shared, because the tap listener needs the row's data after this coroutine has ended.
    auto row = std::make_shared<ResultRow>();
    row->animationId = AnswerFields::Text(jToken, "animationId");
    row->row = created;
    row->icon = created->Find<engine::RawImage>("Thumbnails/Icon");
    row->banner = created->Find<engine::RawImage>("Thumbnails/Banner");
    SetText(created, "Text/Title/Title", AnswerFields::Text(jToken, "name"));
    SetText(created, "Text/Author/Title", AnswerFields::Text(jToken, "author"));
    auto* button = created->GetComponent<engine::Button>();
    // Either kind is enough to mark the row.
    if (SaveManager::HasOnlineChannel(row->animationId, CHANNELTYPE::ICON) ||
        SaveManager::HasOnlineChannel(row->animationId, CHANNELTYPE::BANNER))
        RecolorInstalledListButton(button);
    SetText(created, "Text/Data/Downloads/Title",
            FormatDownloads(AnswerFields::Integer(jToken, "downloads")));

    // Taken before the wait, while the current search is the one this row belongs to; afterwards
    // it could be a newer one's.
    const std::weak_ptr<const int> query = query_;
    engine::Task<WebReply> asking = WebRequestController::SendGetRating(row->animationId);
    const WebReply reply = co_await ShopController::SendRequest(std::move(asking), true, false);
    // created is a plain pointer and may be used again only after this test, as the row can be
    // destroyed during the wait even while its search is still current.
    if (query.expired() || !row->row) co_return;
    if (reply.Succeeded()) {
        const nlohmann::json answer = ExtensionMethods::GetJsonResponse(reply);
        const auto rating = answer.find("rating");
        // Takes whole numbers and fractions alike, where AnswerFields::Integer would read 4.5 as
        // 0. A failed or odd answer leaves the row's initial rating.
        if (rating != answer.end() && rating->is_number()) row->rating = rating->get<double>();
    }
    SetText(created, "Text/Data/Stars/Title", FormatRating(row->rating));
    // The rating shows once it is in, and with it the row answers a tap.
    if (engine::Node* stars = created->Find("Text/Data/Stars")) stars->SetActive(true);
    // Asked for only now, so a row whose search was replaced during the wait requests no pictures.
    LoadThumbnail(row->icon, row->animationId, CHANNELTYPE::ICON);
    LoadThumbnail(row->banner, row->animationId, CHANNELTYPE::BANNER);
    if (button) {
        // Holds the search weakly: a tap on an old row, still there until the frame ends, does
        // nothing, and this is not used once the view is gone.
        button->onClick.AddListener([this, query, row] {
            if (!query.expired()) ClickedRow(*row);
        });
    }
}

void QueryShopView::LoadThumbnail(engine::Ref<engine::RawImage> target, const std::string& animId,
                                  CHANNELTYPE type) {
    WebRequestController::SendDownloadThumbnail(animId, type, std::move(target));
}

void QueryShopView::ClickedRow(const ResultRow& row) {
    // A tap during a running request is dropped, not queued.
    if (ShopController::IsHandlingRequest()) return;
    // In this mode a guid turns the list into a picker: the tap fills the upload form instead of
    // opening the animation page.
    if (searchMode_ == SearchMode::MY_ANIMATIONS && !overrideGuidSearch_.empty()) {
        (void)LoadAnimationToUpdate(row.animationId);
        return;
    }
    AnimationShopView* page = AnimationShopView::Get();
    if (!page) return;
    const bool isReview = searchMode_ == SearchMode::MY_ANIMATIONS || searchMode_ == SearchMode::REVIEW;
    engine::Node* node = row.row.Get();
    (void)page->Show(node ? node->GetComponent<engine::Button>() : nullptr, row.animationId, row.icon,
                     row.banner, row.rating, true, isReview);
}

engine::Task<std::optional<QueryShopView::OwnUpload>> QueryShopView::FetchOwnUpload(std::string id) {
    // The id becomes part of file names below, "abc" giving "icon_abc.zip" and "banner_abc.zip",
    // so one that is not a plain file name is refused before anything is sent.
    if (ShopController::IsHandlingRequest() || !ShopController::IsPlainFileName(id)) co_return std::nullopt;
    engine::Task<WebReply> fetching = WebRequestController::SendGetAnimation(id);
    const WebReply reply = co_await ShopController::SendRequest(std::move(fetching));
    if (!reply.Succeeded()) co_return std::nullopt;
    const nlohmann::json answer = ExtensionMethods::GetJsonResponse(reply);
    OwnUpload upload{id, AnswerFields::Text(answer, "name"), AnswerFields::Text(answer, "description")};
    // The downloads run one after the other and their results are not looked at; the form gets
    // whatever the two loads at the end return.
    if (AnswerFields::Flag(answer, "hasIcon")) {
        engine::Task<bool> icon = ShopController::DownloadAnimation(CHANNELTYPE::ICON, id, true);
        (void)co_await icon;
    }
    if (AnswerFields::Flag(answer, "hasBanner")) {
        engine::Task<bool> banner = ShopController::DownloadAnimation(CHANNELTYPE::BANNER, id, true);
        (void)co_await banner;
    }
    upload.icon = ChannelController::GetOrLoadChannelAnimation("icon_" + id + ".zip", false, true);
    upload.banner = ChannelController::GetOrLoadChannelAnimation("banner_" + id + ".zip", false, true);
    co_return upload;
}

engine::Task<void> QueryShopView::LoadAnimationToUpdate(std::string id) {
    engine::Task<std::optional<OwnUpload>> fetching = FetchOwnUpload(std::move(id));
    const std::optional<OwnUpload> upload = co_await fetching;
    // Looked up after the wait, since the shop may have closed meanwhile; from here on no member
    // of this view is used.
    ShopController* shop = ShopController::_instance;
    if (!upload || !shop) co_return;
    shop->animationNewUploadView->SetupOnlineValues(upload->id, upload->name, upload->description,
                                                    upload->icon, upload->banner);
    shop->animationNewUploadView->Show(false);
}

void QueryShopView::ClickedBack() {
    ShopController* shop = ShopController::_instance;
    if (!shop) return;
    // MY_ANIMATIONS and REVIEW return to the upload menu, REGULAR and AUTHOR_SEARCH to the search
    // screen.
    const bool fromUploadMenu = searchMode_ == SearchMode::MY_ANIMATIONS || searchMode_ == SearchMode::REVIEW;
    ShopView* previous = fromUploadMenu ? shop->animationUploadView.get() : shop->browseCategoriesView.get();
    if (previous) previous->Show();
}

}  // namespace quilby
