/*
 * Lets the keyboard work the launcher by pressing its existing buttons and arrows. Update reads
 * the keys once a frame and narrows down step by step: first the keys that work everywhere, then
 * those a text field would need, then those the shown focus would need. Back, Turn and
 * StartChannel look at the open popup and channel to choose a target. The target is pressed only
 * if a tap could reach it.
 */
#include "launcher/KeyboardController.h"

#include "channels/ChannelController.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void KeyboardController::Awake() {
    SingleInstance<KeyboardController>::Claim(this);
}

void KeyboardController::OnDestroy() {
    SingleInstance<KeyboardController>::Release(this);
}

void KeyboardController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("backButton")) backButton_ = reader.ComponentRef<engine::Button>("backButton");
    if (reader.Has("startButton")) startButton_ = reader.ComponentRef<engine::Button>("startButton");
    arrows_.Read(reader);
}

void KeyboardController::RemapReferences(const engine::CloneMap& map) {
    backButton_ = map.Remap(backButton_);
    startButton_ = map.Remap(startButton_);
    arrows_.Remap(map);
}

void KeyboardController::Update() {
    if (Pressed(SDLK_F11)) ToggleFullScreen();
    // Checked before the text field test, so Escape and the phone's back key still go back while
    // the user is typing.
    if (Pressed(SDLK_ESCAPE) || Pressed(SDLK_AC_BACK)) Back();
    if (TextFieldHasFocus()) return;
    // Must stay below the text field test, or deleting a letter would also close the channel or
    // popup.
    if (Pressed(SDLK_BACKSPACE)) Back();
    // From here on the arrows and Enter belong to the focus while it shows; handled here as well,
    // one key press would act twice.
    if (engine::EventSystem::Current().IsFocusShown()) return;
    if (Pressed(SDLK_LEFT)) Turn(false);
    if (Pressed(SDLK_RIGHT)) Turn(true);
    if (Pressed(SDLK_RETURN) || Pressed(SDLK_KP_ENTER)) StartChannel();
}

bool KeyboardController::Pressed(SDL_Keycode key) {
    return engine::Input::GetKeyDown(key);
}

bool KeyboardController::TextFieldHasFocus() {
    engine::Node* selected = engine::EventSystem::Current().CurrentSelected();
    auto* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
    // Being selected is not enough: the field must also hold the typing focus.
    return field && field->IsFocused();
}

bool KeyboardController::Reachable(const engine::Node& node) {
    return engine::EventSystem::Current().IsReachable(node);
}

bool KeyboardController::PressButton(engine::Button* button) {
    // Takes null, so callers can pass on the result of a search that found nothing. The result
    // tells whether the button was really pressed.
    if (!button || !button->IsInteractable() || !Reachable(*button->GetNode())) return false;
    button->OnSubmit();
    return true;
}

void KeyboardController::ToggleFullScreen() {
    // A preference that was never stored reads as 0, so the first press stores 1. It is written
    // before RefreshScale is called.
    const bool fullScreen = engine::Prefs::GetInt(AppController::kFullScreenKey, 0) == 1;
    engine::Prefs::SetInt(AppController::kFullScreenKey, fullScreen ? 0 : 1);
    AppController::RefreshScale();
}

void KeyboardController::Back() {
    if (PopupController::IsPopupOpen()) {
        engine::Node* popup =
            PopupController::_instance ? PopupController::_instance->CurrentPopup() : nullptr;
        if (!popup) return;
        // No comes before OK, and the first button that takes the press ends the search. The one
        // the popup does not show is not reachable and is passed over.
        for (const char* path : {"Middle/Elements/ButtonsYesNo/Button_No", "Middle/Elements/Button_OK"}) {
            if (PressButton(popup->Find<engine::Button>(path))) return;
        }
        // A popup without a button to press swallows the key, so the channel behind it stays open.
        return;
    }
    if (ChannelController::CurrentChannel()) PressButton(backButton_.Get());
}

void KeyboardController::Turn(bool forward) {
    if (PopupController::IsPopupOpen()) return;
    ArrowController* target = arrows_.For(forward);
    // The arrow can be null, or hidden when there is no page on that side; then the key does
    // nothing.
    if (target && Reachable(*target->GetNode())) target->ClickedArrow();
}

void KeyboardController::StartChannel() {
    if (PopupController::IsPopupOpen() || !ChannelController::CurrentChannel()) return;
    PressButton(startButton_.Get());
}

}  // namespace quilby
