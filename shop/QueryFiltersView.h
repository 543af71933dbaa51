#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "shop/QueryFilter.h"
#include "shop/SearchRequest.h"
#include "shop/ShopView.h"

namespace engine {
class RectTransform;
}  // namespace engine

namespace quilby {

// The filter screen: one three-state row per filter, built the first time it shows and kept, states and
// all, as long as the shop. Back returns to the search screen.
class QueryFiltersView : public ShopView {
public:
    static constexpr const char* kRowTemplate = "FilterRow";

    explicit QueryFiltersView(engine::Node* view);

    // The shop's filter screen, or null.
    static QueryFiltersView* Get();

    void Show() override;
    void SetupFilters();
    void SetupFilter(const std::string& name, const std::string& id);
    // What a search sends: nothing until the rows exist, then every filter in row order.
    std::optional<std::vector<SearchFilter>> SearchFilters() const;
    // The filters that are not neutral.
    int ActiveFilterCount() const;

    std::vector<std::unique_ptr<QueryFilter>> filterList;

private:
    engine::Ref<engine::RectTransform> content_;
    bool hasSetupFilters_ = false;
};

}  // namespace quilby
