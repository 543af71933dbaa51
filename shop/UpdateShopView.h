#pragma once

#include <vector>

#include "animations/OnlineInfo.h"
#include "engine/core/Task.h"
#include "shop/ShopView.h"

namespace quilby {

// The update screen: checks installed animations from the service against it, one after another, and
// fetches the newer bundles and the parts that were never installed.
class UpdateShopView : public ShopView {
public:
    UpdateShopView(engine::Node* view, Action backButtonCallback);

    // The animations the placed channels show; every installed one from the service. Nothing while busy.
    void ClickedUpdateMine();
    void ClickedUpdateAll();
    // Counts the animations that got a package and tells the user.
    engine::Task<void> Update(std::vector<OnlineInfo> onlineInfos);

    // One record per document in use: an animation shown as icon and as banner is looked up twice.
    static std::vector<OnlineInfo> UsedOnlineInfos();

private:
    static engine::Task<bool> UpdateOne(const OnlineInfo& onlineInfo);
};

}  // namespace quilby
