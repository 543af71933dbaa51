/*
 * Backs the screen where a search is put together, and hands out what was entered when a search is
 * made. The first Show fills the sort drop-down with translated entries and adds the favourites
 * switch, and each Show refreshes the filter count. The readers look their field up by path on
 * each call and fall back to a neutral value when it is missing, so callers need no check of their
 * own. The favourites switch writes straight into onlyFavorites, which is the one place that
 * choice is kept.
 */
#include "shop/SearchCategoriesView.h"

#include "animations/Option.h"
#include "animations/OptionsSpawner.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/TextController.h"
#include "shop/QueryFiltersView.h"
#include "shop/ShopController.h"

namespace quilby {
namespace {

// The cut takes in both ends, hence the + 1: " ab " has its first letter at 1 and its last at 2,
// which gives length 2. Text of nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    constexpr const char* kBlanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

SearchCategoriesView::SearchCategoriesView(engine::Node* root)
    : ShopView(
          root,
          [] {
              // The shop is looked up when back is pressed, not captured, so the action does
              // nothing once the shop is gone.
              if (ShopController::_instance && ShopController::_instance->mainView)
                  ShopController::_instance->mainView->Show();
          },
          nullptr),
      content_(root ? root->Find<engine::RectTransform>("Content") : nullptr) {}

SearchCategoriesView* SearchCategoriesView::Get() {
    return ShopController::_instance
               ? dynamic_cast<SearchCategoriesView*>(ShopController::_instance->browseCategoriesView.get())
               : nullptr;
}

void SearchCategoriesView::Show() {
    ShopView::Show();
    // One flag covers both setups, so the sort entries are translated once as well.
    if (!hasSetupFavorites_) {
        SetupSortEntries();
        SetupFavorites();
    }
    SetFiltersNumber();
}

// In the drop-down's order: popular, newest, oldest.
void SearchCategoriesView::SetupSortEntries() {
    engine::Node* root = view.Get();
    auto* sort = root ? root->Find<engine::Dropdown>(kSortDropdown) : nullptr;
    if (!sort) return;
    // The chosen entry is carried across the rebuild of the list and put back without notifying,
    // so listeners do not take it for a user's choice.
    const int entry = sort->Value();
    sort->ClearOptions();
    sort->AddOptions({TextController::GetTranslation("ap.sort.popular"),
                      TextController::GetTranslation("ap.sort.newest"),
                      TextController::GetTranslation("ap.sort.oldest")});
    sort->SetValueWithoutNotify(entry);
    sort->RefreshShownValue();
}

// A boolean option over onlyFavorites, placed before the last child of the column (its buttons).
void SearchCategoriesView::SetupFavorites() {
    // Set before the checks, so a missing template is logged once and not at each Show.
    hasSetupFavorites_ = true;
    engine::Node* parent = content_ ? content_->GetNode() : nullptr;
    const engine::Node* templateNode = engine::Layouts::Template(ShopController::kLayout, kFavoritesTemplate);
    if (!parent || !templateNode) {
        engine::Log::Error("The search screen cannot make its favourites switch");
        return;
    }
    // Both callbacks capture this view, so the option must not be used after the view is gone.
    auto option = std::shared_ptr<OptionOf<bool>>(Option::Create<bool>(
        kFavoritesLabel, [this] { return onlyFavorites; }, [this](bool value) { onlyFavorites = value; }));
    engine::Node* toggle = OptionsSpawner::SummonOption_Boolean(option, parent, templateNode);
    if (!toggle) return;
    toggle->SetName("Favorites");
    // The count already includes the switch: among 5 children it goes to index 3, which leaves
    // index 4 to the buttons.
    toggle->SetSiblingIndex(parent->ChildCount() - 2);
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(content_.Get());
}

void SearchCategoriesView::SetFiltersNumber() {
    engine::Node* root = view.Get();
    auto* count = root ? root->Find<engine::Text>(kFilterCount) : nullptr;
    if (!count) return;
    const QueryFiltersView* filters = QueryFiltersView::Get();
    count->SetText("(" + std::to_string(filters ? filters->ActiveFilterCount() : 0) + ")");
}

std::string SearchCategoriesView::FieldText(const char* path) const {
    engine::Node* root = view.Get();
    auto* field = root ? root->Find<engine::InputField>(path) : nullptr;
    if (!field) {
        engine::Log::Error(std::string("The search screen has no field \"") + path + "\"");
        return {};
    }
    return Trimmed(field->GetText());
}

std::string SearchCategoriesView::SearchText() const {
    return FieldText(kSearchField);
}

std::string SearchCategoriesView::AuthorText() const {
    return FieldText(kAuthorField);
}

// Without a drop-down this is 0, popular, which is also the default sort of SearchRequest.
int SearchCategoriesView::SortEntry() const {
    engine::Node* root = view.Get();
    auto* sort = root ? root->Find<engine::Dropdown>(kSortDropdown) : nullptr;
    return sort ? sort->Value() : 0;
}

}  // namespace quilby
