/*
 * Decides which entries the two preference menus show, in what order, and with which key, range,
 * default and callback. Build appends a menu's entries to a holder without emptying it; Open is
 * how an entry inside a list moves to another menu, through openMenu when that is set. The entries
 * themselves do the reading and storing, and their callbacks run after the new value is in the
 * store. Several defaults come from the running controllers, with constants standing in when there
 * is no instance.
 */
#include "settings/PreferencesList.h"

#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Window.h"
#include "engine/runtime/Engine.h"
#include "input/WiimoteController.h"
#include "launcher/AndroidLinker.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/Clock.h"
#include "launcher/PopupController.h"
#include "launcher/SwipeController.h"
#include "settings/PreferenceEntries.h"

namespace quilby {
namespace {

constexpr float kTopSpace = 55;
constexpr float kGroupSpace = 90;
constexpr float kBottomSpace = 30;

// Serves as the slider's default, so it counts only while the store has no volume of its own.
float CurrentMusicVolume() {
    return AudioController::_instance ? AudioController::_instance->DefaultBackgroundVolume()
                                      : AudioController::kDefaultMusicVolume;
}

float CurrentScale() {
    return AppController::_instance ? AppController::_instance->Scale() : 1.0f;
}

}  // namespace

// Entries are added after whatever the holder has, so a caller that wants a fresh list has to
// empty it first. A null holder is ignored.
void PreferencesList::Build(PreferenceMenu menu, engine::Node* optionsHolder) {
    if (!optionsHolder) return;
    if (menu == PreferenceMenu::WIIMOTE_PREFERENCES)
        BuildWiimote(optionsHolder);
    else
        BuildGeneral(optionsHolder);
}

void PreferencesList::Open(PreferenceMenu menu, engine::Node* holder) {
    // With the hook set, the holder is left alone, as the hook's owner is the one to clear and
    // redraw the list. Without it, the old entries must go here, or Build would append a second
    // menu below the first.
    if (openMenu) {
        openMenu(menu);
        return;
    }
    for (const auto& child : holder->Children()) engine::Destroy(child.get());
    Build(menu, holder);
}

void PreferencesList::BuildGeneral(engine::Node* holder) {
    using E = PreferenceEntries;
    engine::Ref<engine::Node> holderRef(holder);
    // Takes the menu now and returns the callback for later. The holder is looked up through the
    // Ref only when that callback runs, so a tap after the list is gone does nothing.
    auto reopen = [holderRef](PreferenceMenu menu) {
        return [holderRef, menu] {
            if (engine::Node* list = holderRef.Get()) Open(menu, list);
        };
    };
    E::SpawnVoid(holder, kTopSpace);
    // The first entry depends on the device: the phone's own settings on a phone, the Wii Remote
    // list elsewhere.
    if (engine::Platform::IsPhone())
        E::SpawnPlain(holder, "PhoneSettings", "preferences.phonesettings.title",
                      AndroidLinker::OpenPhoneGeneralSettings);
    else
        E::SpawnPlain(holder, "WiimoteSettings", "preferences.wiimotes.title",
                      reopen(PreferenceMenu::WIIMOTE_PREFERENCES));
    E::SpawnVoid(holder, kGroupSpace);
    E::SpawnBool(holder, "preferences.12hformat.title", "preferences.12hformat.description", kIs12FormatKey,
                 0, Clock::CheckPeriodText);
    // A new language draws this same menu again, because the entries' titles were filled in when
    // they were made.
    E::SpawnLanguage(holder, reopen(PreferenceMenu::GENERAL_PREFERENCES));
    // No callback: the new value is simply stored and nothing is told of it at once.
    E::SpawnBool(holder, "preferences.autoapps.title", "preferences.autoapps.description", kOpenDirectlyKey,
                 0, nullptr);
    E::SpawnBool(holder, "preferences.allowswipe.title", "preferences.allowswipe.description", kAllowSwipeKey,
                 1, SwipeController::RefreshSetting);
    E::SpawnFloatSlider(holder, "preferences.musicvolume.title", "preferences.musicvolume.description",
                        AudioController::kMusicVolumeKey, CurrentMusicVolume(), 0, 1,
                        AudioController::RefreshBackgroundVolume);
    // Full screen and scale are offered off the phone only.
    if (!engine::Platform::IsPhone()) {
        E::SpawnBool(holder, "preferences.fullscreen.title", "preferences.fullscreen.description",
                     AppController::kFullScreenKey, 0, SwitchFullScreen);
        E::SpawnFloat(holder, "preferences.scale.title", "preferences.scale.description",
                      AppController::kScaleKey, CurrentScale(), kMinScale, kMaxScale,
                      AppController::RefreshScale);
    }
    // The range comes from both sides: at least kMinNumberOfPages, at most the controller's own
    // limit. Typing 1 therefore stores 2, and only then does RefreshGrids run.
    E::SpawnInt(holder, "preferences.numberofpages.title", "preferences.numberofpages.description",
                AppController::kNumberOfPagesKey, AppController::GetNumberOfGrids(), kMinNumberOfPages,
                AppController::kMaxNumberOfGrids, AppController::RefreshGrids);
    E::SpawnPlain(holder, "Credits", "preferences.credits.title",
                  [] { PopupController::ShowPopup("popup.credits"); });
    E::SpawnPlain(holder, "Review", "preferences.review.title", AndroidLinker::OpenQuickReview);
    E::SpawnVoid(holder, kBottomSpace);
}

void PreferencesList::BuildWiimote(engine::Node* holder) {
    using E = PreferenceEntries;
    const WiimoteController* wiimotes = WiimoteController::_instance;
    // The factors in use become the defaults of the two fields, so text that is no number puts
    // back the values that held when the list was built, or the initial constants when there was
    // no controller.
    const float nunchuck =
        wiimotes ? wiimotes->nunchuckFactorMain : WiimoteController::kInitialNunchuckFactor;
    const float arrows = wiimotes ? wiimotes->arrowsFactorMain : WiimoteController::kInitialArrowsFactor;
    E::SpawnVoid(holder, kTopSpace);
    E::SpawnPlain(holder, "PairWiimotes", "preferences.wiimotes.pair.title", [] {
        // Wii Remotes are initialised before the pairing popup appears.
        WiimoteController::InitWiimotes();
        PopupController::ShowPopup("popup.pairwiimotes");
    });
    E::SpawnFloat(holder, "preferences.wiimotes.nunchunk.title", "preferences.wiimotes.nunchunk.description",
                  WiimoteController::kNunchuckSensitivityKey, nunchuck, 0, kMaxSensitivity,
                  WiimoteController::RefreshSensitivity);
    E::SpawnFloat(holder, "preferences.wiimotes.dpad.title", "preferences.wiimotes.dpad.description",
                  WiimoteController::kDPadSensitivityKey, arrows, 0, kMaxSensitivity,
                  WiimoteController::RefreshSensitivity);
    E::SpawnVoid(holder, kBottomSpace);
}

// Full screen exactly when the store says 1, at once.
void PreferencesList::SwitchFullScreen() {
    // SpawnBool stores the flipped value before running this callback, so the read below sees the
    // new state. Without an engine or a window the choice is stored but nothing changes on screen.
    engine::Engine* engine = engine::Engine::Instance();
    engine::Window* window = engine ? engine->GetWindow() : nullptr;
    if (window) window->SetFullScreen(engine::Prefs::GetInt(AppController::kFullScreenKey, 0) == 1);
}

}  // namespace quilby
