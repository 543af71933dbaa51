#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace quilby {

class ShopController;

// One screen of the shop around its root node: what the shared back and confirm buttons do while it
// shows, and whether showing it hides the others. The screens with their own behaviour derive from it.
class ShopView {
public:
    using Action = std::function<void()>;

    ShopView(engine::Node* view, Action backButtonCallback, Action confirmButtonCallback,
             bool isBackButtonNamedExit = false, bool clearOtherViews = true);
    virtual ~ShopView() = default;
    ShopView(const ShopView&) = delete;
    ShopView& operator=(const ShopView&) = delete;

    virtual void Show();
    virtual void ClickedBack();
    virtual void Hide();

    void ClickedConfirm();
    bool IsActive() const;
    engine::Node* GetView() const { return view.Get(); }

    // Under 1000 the count itself, from 1000 on the whole thousands with "k".
    static std::string FormatDownloads(long long downloads);
    static void RecolorInstalledListButton(engine::Button* button);
    static void RecolorUninstallListButton(engine::Button* button);
    // Replaces the four state colours and keeps the rest of the button's look.
    static void RecolorButton(engine::Button* button, glm::vec4 normal, glm::vec4 highlight,
                              glm::vec4 selected, glm::vec4 pressed);

    engine::Ref<engine::Node> view;
    Action backButtonCallback;
    Action confirmButtonCallback;
    bool clearOtherViews = true;
    bool isBackButtonNamedExit = false;
    ShopController* _instance = nullptr;
};

}  // namespace quilby
