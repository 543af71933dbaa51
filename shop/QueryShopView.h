#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "animations/ChannelType.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "shop/SearchMode.h"
#include "shop/SearchRequest.h"
#include "shop/ShopView.h"

namespace engine {
class Button;
class Node;
class RawImage;
}  // namespace engine

namespace quilby {

class ChannelAnimation;

// The result list: one page of the service's answer to a search (or the user's own uploads, the uploads
// awaiting review, one author's animations), a row per animation with its name, author, downloads,
// rating and the thumbnails of its two parts. A row opens the animation's page, or, among the user's own
// uploads, the upload screen to update it. Rows and their thumbnails go with the next query: nothing of
// one query is kept for another.
class QueryShopView : public ShopView {
public:
    static constexpr const char* kRowTemplate = "ResultRow";
    static constexpr const char* kRowsPath = "Content/Scroll View/Viewport/Content";
    static constexpr const char* kPageText = "Pages/PageText";

    // What opening one's own upload for an update hands to the upload screen.
    struct OwnUpload {
        std::string id;
        std::string name;
        std::string description;
        ChannelAnimation* icon = nullptr;
        ChannelAnimation* banner = nullptr;
    };

    explicit QueryShopView(engine::Node* view);

    // The shop's result list, or null.
    static QueryShopView* Get();

    // Shows the list as it was.
    void Show() override;
    // Shows the list; with reset, destroys the rows and asks the service for the page newPage.
    engine::Task<void> Show(SearchMode searchMode, bool reset, int newPage, std::string overrideGuidSearch,
                            std::string overrideAuthor);
    void SetMaxPage(int maxPage);
    void ClickedLeftArrow();
    void ClickedRightArrow();
    // Builds one row of an answer's "animations"; the rating, thumbnails and click follow its rating.
    engine::Task<void> SpawnAnimation(nlohmann::json jToken);
    // Opens the upload screen on one of the user's own uploads, its parts fetched into the temporary
    // folder first.
    engine::Task<void> LoadAnimationToUpdate(std::string id);
    // What LoadAnimationToUpdate gathers; none while busy or when the service does not answer.
    static engine::Task<std::optional<OwnUpload>> FetchOwnUpload(std::string id);
    static void LoadThumbnail(engine::Ref<engine::RawImage> target, const std::string& animId,
                              CHANNELTYPE type);
    // Back to where the list was entered from; also while the shop is busy.
    void ClickedBack() override;

    SearchMode GetSearchMode() const { return searchMode_; }
    int GetMaxPage() const { return currentMaxPage_; }
    // The result rows under the list, in order.
    std::vector<engine::Node*> Rows() const;

    int currentPage = 1;

private:
    // What the click on a row needs.
    struct ResultRow {
        std::string animationId;
        engine::Ref<engine::Node> row;
        engine::Ref<engine::RawImage> icon;
        engine::Ref<engine::RawImage> banner;
        double rating = 0;
    };

    SearchRequest BuildSearch() const;
    void DestroyRows();
    void ClickedRow(const ResultRow& row);
    static void ShowQueryNotFound();

    int currentMaxPage_ = 0;
    std::string overrideGuidSearch_;
    std::string overrideAuthor_;
    SearchMode searchMode_ = SearchMode::REGULAR;
    engine::Ref<engine::Node> content_;
    // Replaced by every query: what an older query's answers find expired, they drop.
    std::shared_ptr<const int> query_ = std::make_shared<const int>(0);
};

}  // namespace quilby
