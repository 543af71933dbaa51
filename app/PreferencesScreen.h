#pragma once

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace quilby {

// The general preference list on its own screen over the launcher's scene (layouts/preferences.json's
// "PreferencesScreen"), for looking at the list before the settings menus hold it.
class PreferencesScreen {
public:
    // The overlay canvas sorts below the popups, so the entries' popups show over it.
    static constexpr int kSortingOrder = 5;

    // The list's holder, filled; null (logged) when the layout lacks the screen.
    static engine::Node* Build(engine::Scene& scene);
};

}  // namespace quilby
