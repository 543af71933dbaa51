/*
 * Brings online animations up to date, either those in use on channels or the whole list the
 * channel controller gives. A click collects the records and starts a coroutine that handles them
 * in sequence: fetch the service's record, read which parts it holds, then try the download. The
 * successes are counted for the closing popup.
 */
#include "shop/UpdateShopView.h"

#include <string>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "channels/ChannelController.h"
#include "launcher/PopupController.h"
#include "shop/ExtensionMethods.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {
namespace {

// What the service holds of an animation; a member of another type reads as absent.
struct StoredParts {
    int bundle = 0;
    bool hasIcon = false;
    bool hasBanner = false;
};

// Outside the coroutine: GCC mishandles lambdas that copy a coroutine's locals.
StoredParts ReadStoredParts(const WebReply& reply) {
    // Malformed members fall back to defaults: a bundle of "7" or 7.5 gives 0, and a hasIcon of 1
    // gives false. A reply that is no JSON object finds no members, so the defaults stand.
    const nlohmann::json record = ExtensionMethods::GetJsonResponse(reply);
    const auto flag = [&record](const char* key) {
        const auto found = record.find(key);
        return found != record.end() && found->is_boolean() && found->get<bool>();
    };
    const auto bundle = record.find("bundle");
    const bool hasBundle = bundle != record.end() && bundle->is_number_integer();
    return {hasBundle ? bundle->get<int>() : 0, flag("hasIcon"), flag("hasBanner")};
}

}  // namespace

UpdateShopView::UpdateShopView(engine::Node* root, Action back) : ShopView(root, std::move(back), nullptr) {}

void UpdateShopView::ClickedUpdateMine() {
    if (!ShopController::IsHandlingRequest()) (void)Update(UsedOnlineInfos());
}

void UpdateShopView::ClickedUpdateAll() {
    if (!ShopController::IsHandlingRequest()) (void)Update(ChannelController::GetAllOnlineInfos());
}

std::vector<OnlineInfo> UpdateShopView::UsedOnlineInfos() {
    std::vector<OnlineInfo> infos;
    for (const ChannelAnimation* animation : ChannelController::GetUsedChannelAnimations()) {
        // The record is copied, so the list stays valid if an animation goes away while requests
        // are pending.
        if (animation && animation->onlineInfo) infos.push_back(*animation->onlineInfo);
    }
    return infos;
}

// The list is taken by value and so lives in the coroutine's frame; the references handed to
// UpdateOne stay valid across its suspensions.
engine::Task<void> UpdateShopView::Update(std::vector<OnlineInfo> onlineInfos) {
    int count = 0;
    for (const OnlineInfo& info : onlineInfos) {
        engine::Task<bool> updating = UpdateOne(info);
        if (co_await updating) ++count;
    }
    // Zero covers an empty list as well as one where no download succeeded.
    if (count == 0)
        PopupController::ShowPopup("popup.noupdatedanims");
    else
        PopupController::ShowPopup("popup.updatedanims", {.replacements = {std::to_string(count)}});
}

// A failed fetch skips the animation.
engine::Task<bool> UpdateShopView::UpdateOne(const OnlineInfo& onlineInfo) {
    const std::string id = onlineInfo.animationId;
    engine::Task<WebReply> fetching = ShopController::SendRequest(WebRequestController::SendGetAnimation(id));
    const WebReply reply = co_await fetching;
    if (!reply.Succeeded()) co_return false;
    const StoredParts parts = ReadStoredParts(reply);
    engine::Task<bool> downloading =
        ShopController::TryDownloadAnimation(id, parts.bundle, parts.hasIcon, parts.hasBanner, false);
    co_return co_await downloading;
}

}  // namespace quilby
