/*
 * Puts one preference list on a canvas of its own: a sorted, design-sized canvas goes under the
 * scene's root, the screen is instantiated from the entries' layout inside it, and the list is
 * built into the node found at the screen's content path.
 */
#include "app/PreferencesScreen.h"

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "settings/PreferenceEntries.h"
#include "settings/PreferencesList.h"

namespace quilby {

engine::Node* PreferencesScreen::Build(engine::Scene& scene, PreferenceMenu menu) {
    engine::Node* canvas = engine::Node::Create("PreferencesCanvas", scene.Root());
    canvas->AddComponent<engine::Canvas>()->SetSortingOrder(kSortingOrder);
    canvas->AddComponent<engine::RectTransform>()->SetSizeDelta(
        {engine::Screen::kDesignWidth, engine::Screen::DesignHeight()});
    engine::Node* screen =
        engine::Layouts::Instantiate(PreferenceEntries::kLayout, "PreferencesScreen", canvas);
    // A screen that was not instantiated and one without the content node both come out as null
    // here, so the one check below covers both.
    engine::Node* holder = screen ? screen->Find("List/Viewport/Content") : nullptr;
    if (!holder) {
        engine::Log::Error(std::string("PreferencesScreen: ") + PreferenceEntries::kLayout +
                           " has no PreferencesScreen with a List/Viewport/Content");
        return nullptr;
    }
    // The screen stands alone, over whatever settings the scene has: its lists lead to each other in place.
    PreferencesList::openMenu = nullptr;
    PreferencesList::Build(menu, holder);
    return holder;
}

}  // namespace quilby
