#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "shop/FilterStatus.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace quilby {

// One row of the filter screen: a property of animations that a search may forbid, ignore or enforce,
// chosen with the row's three buttons ("ButtonX", "ButtonNeutral", "ButtonCheck"), the chosen one shown
// opaque and the others faint.
class QueryFilter {
public:
    static constexpr float kUnselectedAlpha = 0.1f;

    // Neutral, its title the translation of "ap.filter." + the name in lower case without blanks.
    QueryFilter(std::string name, std::string id, engine::Node* linkedObject);

    void ClickedForbid();
    void ClickedNeutral();
    void ClickedEnforce();
    void SelectColor(engine::Image* image);
    // The status as the service receives it.
    int GetStatus() const { return static_cast<int>(status); }

    std::string name;
    std::string id;
    FilterStatus status = FilterStatus::NEUTRAL;
    engine::Ref<engine::Node> linkedObject;

private:
    static void SetColor(engine::Image* image, const engine::Image* desiredImage);
    void Choose(FilterStatus chosen, const engine::Ref<engine::Image>& image);

    engine::Ref<engine::Image> cross_;
    engine::Ref<engine::Image> neutral_;
    engine::Ref<engine::Image> check_;
};

}  // namespace quilby
