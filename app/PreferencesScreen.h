#pragma once

#include "settings/PreferenceMenu.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace quilby {

// A preference list on its own screen over the launcher's scene (layouts/preferences.json's
// "PreferencesScreen"), for looking at the lists before the settings menus hold them.
class PreferencesScreen {
public:
    // The overlay canvas sorts below the popups, so the entries' popups show over it.
    static constexpr int kSortingOrder = 5;

    // The list's holder, filled; null (logged) when the layout lacks the screen.
    static engine::Node* Build(engine::Scene& scene,
                               PreferenceMenu menu = PreferenceMenu::GENERAL_PREFERENCES);
};

}  // namespace quilby
