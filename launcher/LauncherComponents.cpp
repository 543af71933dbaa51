/*
 * Hands the launcher's component types to the engine's ComponentRegistry, one call for each type.
 * It makes no components itself: it tells the registry which classes exist. It has to run before
 * the first layout that names one of these types is loaded.
 */
#include "launcher/LauncherComponents.h"

#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/PreviewController.h"
#include "channels/AppHandler.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "channels/SaveManager.h"
#include "editor/ColorPickerController.h"
#include "engine/assets/ComponentRegistry.h"
#include "input/QuilbyButton.h"
#include "input/RotateScript.h"
#include "input/WiimoteController.h"
#include "editor/EditorController.h"
#include "launcher/AndroidLinker.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "launcher/CameraController.h"
#include "launcher/Clock.h"
#include "launcher/Date.h"
#include "launcher/FadeController.h"
#include "launcher/FocusController.h"
#include "launcher/InputController.h"
#include "launcher/KeyboardController.h"
#include "launcher/PopupController.h"
#include "launcher/SwipeController.h"
#include "launcher/TabController.h"
#include "launcher/TextController.h"
#include "launcher/TranslatedText.h"
#include "launcher/WarningController.h"
#include "settings/LongClickButton.h"
#include "settings/SettingsController.h"
#include "shop/ShopController.h"
#include "shop/WebRequestController.h"

namespace quilby {

// A new component class needs its header above and a line here before a layout can use it. Helpers
// that are not components, such as NavigationArrows, InstalledApps and PageCountChange, have no
// line: the first two are plain members of a controller, which passes its layout properties on to
// them, and the last has just static methods.
void RegisterLauncherComponents() {
    using engine::ComponentRegistry;
    // No call uses the result of another, and each one names its own type.
    ComponentRegistry::Register<TextController>();
    ComponentRegistry::Register<AndroidLinker>();
    ComponentRegistry::Register<TranslatedText>();
    ComponentRegistry::Register<Date>();
    ComponentRegistry::Register<CameraController>();
    ComponentRegistry::Register<FadeController>();
    ComponentRegistry::Register<ArrowController>();
    ComponentRegistry::Register<SwipeController>();
    // InputController and KeyboardController give the name used for them in kTypeName, so renaming
    // the class alone does not change it.
    ComponentRegistry::Register<InputController>();
    ComponentRegistry::Register<TabController>();
    ComponentRegistry::Register<KeyboardController>();
    ComponentRegistry::Register<PopupController>();
    ComponentRegistry::Register<Clock>();
    ComponentRegistry::Register<AudioController>();
    ComponentRegistry::Register<AudioLibrary>();
    ComponentRegistry::Register<SaveManager>();
    ComponentRegistry::Register<ChannelController>();
    ComponentRegistry::Register<AppController>();
    ComponentRegistry::Register<EmptyAppHandler>();
    ComponentRegistry::Register<AppHandler>();
    ComponentRegistry::Register<AnimationController>();
    ComponentRegistry::Register<AnimationHolder>();
    ComponentRegistry::Register<PreviewController>();
    ComponentRegistry::Register<WarningController>();
    ComponentRegistry::Register<WiimoteController>();
    ComponentRegistry::Register<QuilbyButton>();
    ComponentRegistry::Register<RotateScript>();
    ComponentRegistry::Register<SettingsController>();
    ComponentRegistry::Register<EditorController>();
    ComponentRegistry::Register<LongClickButton>();
    ComponentRegistry::Register<ShopController>();
    ComponentRegistry::Register<WebRequestController>();
    ComponentRegistry::Register<ColorPickerController>();
    ComponentRegistry::Register<FocusController>();
}

}  // namespace quilby
