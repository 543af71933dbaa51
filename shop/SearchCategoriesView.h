#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "shop/ShopView.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace quilby {

// The search screen: the search text, the author, the sort order, the favourites switch (built the first
// time it shows) and the count of active filters on the filters button. Its fields keep what was typed
// as long as the shop lives. Back returns to the shop's main screen.
class SearchCategoriesView : public ShopView {
public:
    static constexpr const char* kSearchField = "Content/Search/Vector/Text";
    static constexpr const char* kAuthorField = "Content/Author/Vector/Text";
    static constexpr const char* kSortDropdown = "Content/Sort/Dropdown";
    static constexpr const char* kFilterCount = "Content/Buttons/FiltersButton/Count";
    static constexpr const char* kFavoritesTemplate = "FavoritesSwitch";
    static constexpr const char* kFavoritesLabel = "ap.title.onlyfavorites";

    explicit SearchCategoriesView(engine::Node* view);

    // The shop's search screen, or null.
    static SearchCategoriesView* Get();

    void Show() override;
    void SetFiltersNumber();

    // What a search reads, the texts trimmed.
    std::string SearchText() const;
    std::string AuthorText() const;
    // 0 popular, 1 newest, 2 oldest.
    int SortEntry() const;

    bool onlyFavorites = false;

private:
    void SetupSortEntries();
    void SetupFavorites();
    std::string FieldText(const char* path) const;

    engine::Ref<engine::RectTransform> content_;
    bool hasSetupFavorites_ = false;
};

}  // namespace quilby
