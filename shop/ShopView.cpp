/*
 * Shows and hides a shop screen's root node and fits the shared back and confirm buttons to the
 * screen on show. A click runs the stored callback unless the shop is handling a request or the
 * callback is empty. The list button colours come from the shop controller, and without a
 * controller the recolouring does nothing.
 */
#include "shop/ShopView.h"

#include <utility>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "shop/ShopController.h"

namespace quilby {

ShopView::ShopView(engine::Node* root, Action back, Action confirm, bool namedExit, bool clearOthers)
    : view(root),
      backButtonCallback(std::move(back)),
      confirmButtonCallback(std::move(confirm)),
      clearOtherViews(clearOthers),
      isBackButtonNamedExit(namedExit),
      _instance(ShopController::_instance) {}

void ShopView::Show() {
    // Clearing comes before the root is activated, so that this view ends up visible even if the
    // clearing reaches it too.
    if (clearOtherViews) ShopController::ClearViews();
    if (engine::Node* root = view.Get()) root->SetActive(true);
    ShopController::ChangeBackButtonName(isBackButtonNamedExit ? "ap.button.quit" : "ap.button.back");
    if (!ShopController::_instance) return;
    // A button shows when its callback is set: a screen built with nullptr for confirm, such as
    // UpdateShopView, hides that button.
    if (engine::Node* back = ShopController::_instance->BackButton())
        back->SetActive(static_cast<bool>(backButtonCallback));
    if (engine::Node* confirm = ShopController::_instance->ConfirmButton())
        confirm->SetActive(static_cast<bool>(confirmButtonCallback));
}

void ShopView::ClickedBack() {
    if (ShopController::IsHandlingRequest() || !backButtonCallback) return;
    backButtonCallback();
}

void ShopView::ClickedConfirm() {
    if (ShopController::IsHandlingRequest() || !confirmButtonCallback) return;
    confirmButtonCallback();
}

void ShopView::Hide() {
    if (engine::Node* root = view.Get()) root->SetActive(false);
}

bool ShopView::IsActive() const {
    const engine::Node* root = view.Get();
    return root && root->ActiveInHierarchy();
}

std::string ShopView::FormatDownloads(long long downloads) {
    // Integer division drops the remainder: 999 gives "999", 1999 gives "1k" and 1500000 gives
    // "1500k".
    if (downloads < 1000) return std::to_string(downloads);
    return std::to_string(downloads / 1000) + "k";
}

void ShopView::RecolorInstalledListButton(engine::Button* button) {
    const ShopController* shop = ShopController::_instance;
    if (!shop) return;
    RecolorButton(button, shop->installedColor, shop->installedHoverColor, shop->installedSelectedColor,
                  shop->installedClickColor);
}

void ShopView::RecolorUninstallListButton(engine::Button* button) {
    const ShopController* shop = ShopController::_instance;
    if (!shop) return;
    RecolorButton(button, shop->uninstalledColor, shop->uninstalledHoverColor, shop->uninstalledSelectedColor,
                  shop->uninstalledClickColor);
}

void ShopView::RecolorButton(engine::Button* button, glm::vec4 normal, glm::vec4 highlight,
                             glm::vec4 selected, glm::vec4 pressed) {
    if (!button) return;
    // Starting from a copy of the button's own block preserves the fields not set here; the copy
    // takes effect through SetColors.
    engine::ColorBlock colors = button->Colors();
    colors.normal = normal;
    colors.highlighted = highlight;
    colors.selected = selected;
    colors.pressed = pressed;
    button->SetColors(colors);
}

}  // namespace quilby
