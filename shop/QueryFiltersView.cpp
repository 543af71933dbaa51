/*
 * Builds the filter rows and reports their states to a search. The first Show has SetupFilters
 * make the rows; for each, SetupFilter creates a layout row, wraps it in a QueryFilter kept in
 * filterList and connects the buttons to that object. From then on the clicks change the filters
 * directly, and SearchFilters and ActiveFilterCount read whatever status they find.
 */
#include "shop/QueryFiltersView.h"

#include <algorithm>

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "shop/ShopController.h"

namespace quilby {

QueryFiltersView::QueryFiltersView(engine::Node* root)
    : ShopView(
          root,
          [] {
              // Looked up when back is used, so this view can be made before the search screen
              // exists.
              if (ShopController::_instance && ShopController::_instance->browseCategoriesView)
                  ShopController::_instance->browseCategoriesView->Show();
          },
          nullptr),
      content_(root ? root->Find<engine::RectTransform>("Content") : nullptr) {}

QueryFiltersView* QueryFiltersView::Get() {
    // Null also when the view held there is of another type.
    return ShopController::_instance
               ? dynamic_cast<QueryFiltersView*>(ShopController::_instance->browseFiltersView.get())
               : nullptr;
}

void QueryFiltersView::Show() {
    ShopView::Show();
    if (!hasSetupFilters_) SetupFilters();
}

void QueryFiltersView::SetupFilters() {
    // Set before the rows are made, so a row that fails is not tried again at the next Show. Only
    // Show tests the flag: calling this directly a second time would add the rows again.
    hasSetupFilters_ = true;
    SetupFilter("Static", "staticFilter");
    SetupFilter("App Icon", "iconFilter");
    SetupFilter("Video", "videoFilter");
    if (content_) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content_.Get());
}

void QueryFiltersView::SetupFilter(const std::string& name, const std::string& id) {
    engine::Node* parent = content_ ? content_->GetNode() : nullptr;
    engine::Node* row =
        parent ? engine::Layouts::Instantiate(ShopController::kLayout, kRowTemplate, parent) : nullptr;
    if (!row) {
        engine::Log::Error("The filter screen cannot make its row for " + id);
        return;
    }
    row->SetName(name);
    // The list holds pointers, so this reference stays valid while the list grows. The listeners
    // below capture it, so the entry must last as long as the row's buttons can be clicked.
    auto& filter = *filterList.emplace_back(std::make_unique<QueryFilter>(name, id, row));
    const auto bind = [row](const char* button, auto action) {
        // A button the layout lacks is passed over, and the others still work.
        if (auto* found = row->Find<engine::Button>(button)) found->onClick.AddListener(action);
    };
    bind("ButtonX", [&filter] { filter.ClickedForbid(); });
    bind("ButtonNeutral", [&filter] { filter.ClickedNeutral(); });
    bind("ButtonCheck", [&filter] { filter.ClickedEnforce(); });
}

std::optional<std::vector<SearchFilter>> QueryFiltersView::SearchFilters() const {
    // Also the result when none of the rows could be made.
    if (filterList.empty()) return std::nullopt;
    std::vector<SearchFilter> filters;
    for (const auto& filter : filterList) filters.push_back({filter->id, filter->status});
    return filters;
}

int QueryFiltersView::ActiveFilterCount() const {
    return static_cast<int>(std::count_if(filterList.begin(), filterList.end(), [](const auto& filter) {
        // Forbidden counts as much as enforced: one of each and one neutral give 2.
        return filter->status != FilterStatus::NEUTRAL;
    }));
}

}  // namespace quilby
