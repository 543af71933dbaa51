/*
 * Keeps a row's status and the look of its three buttons in step. Each click goes through Choose,
 * which sets the status and hands that button's image to SelectColor, where the three images are
 * compared with it. An image the layout lacks is logged once, at construction, and skipped from
 * then on, so the status still changes without it.
 */
#include "shop/QueryFilter.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "launcher/TranslatedText.h"

namespace quilby {
namespace {

std::string TitleId(std::string_view name) {
    std::string id = "ap.filter.";
    for (const char c : name) {
        // The casts matter: the C character functions are undefined for negative values, which a
        // char from 0x80 on can be. "App Icon" ends up as "ap.filter.appicon".
        if (!std::isspace(static_cast<unsigned char>(c)))
            id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return id;
}

engine::Image* ButtonImage(engine::Node* row, std::string_view button) {
    auto* image = row ? row->Find<engine::Image>(std::string(button) + "/Image") : nullptr;
    if (!image) engine::Log::Error("A filter row has no \"" + std::string(button) + "/Image\"");
    return image;
}

}  // namespace

QueryFilter::QueryFilter(std::string filterName, std::string filterId, engine::Node* row)
    : name(std::move(filterName)),
      id(std::move(filterId)),
      linkedObject(row),
      cross_(ButtonImage(row, "ButtonX")),
      neutral_(ButtonImage(row, "ButtonNeutral")),
      check_(ButtonImage(row, "ButtonCheck")) {
    // The status is neutral already; this call is for the look, which would otherwise be whatever
    // the layout gives the images.
    ClickedNeutral();
    if (auto* title = row ? row->Find<TranslatedText>("TitleHolder/Title") : nullptr) {
        // Reads the member, as the parameter has been moved from by now.
        title->SetId(TitleId(name));
        title->Refresh();
    }
}

void QueryFilter::ClickedForbid() {
    Choose(FilterStatus::FORBIDDEN, cross_);
}

void QueryFilter::ClickedNeutral() {
    Choose(FilterStatus::NEUTRAL, neutral_);
}

void QueryFilter::ClickedEnforce() {
    Choose(FilterStatus::ENFORCED, check_);
}

void QueryFilter::Choose(FilterStatus chosen, const engine::Ref<engine::Image>& image) {
    status = chosen;
    SelectColor(image.Get());
}

void QueryFilter::SelectColor(engine::Image* image) {
    // Changes the look only, not the status. With null, as when the chosen button has no image,
    // the others turn faint and none is opaque.
    for (const auto& each : {cross_, neutral_, check_}) SetColor(each.Get(), image);
}

void QueryFilter::SetColor(engine::Image* image, const engine::Image* desiredImage) {
    if (image) image->SetAlpha(image == desiredImage ? 1 : kUnselectedAlpha);
}

}  // namespace quilby
