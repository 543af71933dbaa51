#pragma once

#include <functional>

#include "settings/PreferenceMenu.h"

namespace engine {
class Node;
}

namespace quilby {

// Fills a settings list with the entries of one of the two preference menus, in their order. Off the
// phone the general list leads to the Wii Remote list; on a phone it offers the phone's settings instead.
class PreferencesList {
public:
    // The store's keys the lists edit, beside those their owners name.
    static constexpr const char* kIs12FormatKey = "Is12Format";
    static constexpr const char* kOpenDirectlyKey = "OpenDirectly";
    static constexpr const char* kAllowSwipeKey = "AllowSwipe";
    static constexpr int kMinNumberOfPages = 2;
    static constexpr float kMinScale = 0.25f;
    static constexpr float kMaxScale = 2;
    static constexpr float kMaxSensitivity = 100;

    // Adds the menu's entries under optionsHolder, after what it holds.
    static void Build(PreferenceMenu menu, engine::Node* optionsHolder);

    // How the lists move to a menu (the Wii Remote list, or the general list again after a new language):
    // the settings set it to their own menu change. Unset, the list is drawn again into the same holder.
    static inline std::function<void(PreferenceMenu)> openMenu;

private:
    static void BuildGeneral(engine::Node* holder);
    static void BuildWiimote(engine::Node* holder);
    static void Open(PreferenceMenu menu, engine::Node* holder);
    static void SwitchFullScreen();
};

}  // namespace quilby
