/*
 * Runs the start screen from the first wait to the home screen. Start launches a routine that
 * waits, sets canStart_ and pulses the invitation; Update passes presses to Click, which sets
 * isLoading_, hides the text and has SaveManager load the channels. SetProgress and
 * SetTaskDescription write to the widgets, and Disappear fades over to the home screen. These
 * static entry points reach the object through Instance and do nothing without one. The three
 * flags are set once and not cleared here, so each step happens once per object.
 */
#include "launcher/WarningController.h"

#include <algorithm>
#include <utility>

#include "animations/StaticUtils.h"
#include "channels/SaveManager.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "launcher/FadeController.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

void SetShown(engine::Component* component, bool shown) {
    if (component) component->GetNode()->SetActive(shown);
}

}  // namespace

WarningController* WarningController::Instance(const char* operation) {
    return SingleInstance<WarningController>::Require(operation);
}

void WarningController::Awake() {
    if (!SingleInstance<WarningController>::Claim(this)) return;
    SetShown(progressBar_.Get(), false);
}

void WarningController::OnDestroy() {
    SingleInstance<WarningController>::Release(this);
}

void WarningController::ReadProperties(const engine::PropertyReader& reader) {
    // A reference the reader does not give keeps its former value.
    if (auto* text = reader.ComponentRef<engine::Text>("pressText")) pressText_ = text;
    if (auto* slider = reader.ComponentRef<engine::Slider>("progressBar")) progressBar_ = slider;
    if (auto* text = reader.ComponentRef<engine::Text>("channelNumber")) channelNumber_ = text;
    if (auto* text = reader.ComponentRef<engine::Text>("taskDescription")) taskDescription_ = text;
    debugLockScreen = reader.Bool("debugLockScreen", debugLockScreen);
}

void WarningController::RemapReferences(const engine::CloneMap& map) {
    pressText_ = map.Remap(pressText_);
    progressBar_ = map.Remap(progressBar_);
    channelNumber_ = map.Remap(channelNumber_);
    taskDescription_ = map.Remap(taskDescription_);
}

void WarningController::Start() {
    StartRoutine(WaitThenInviteRoutine());
}

void WarningController::Update() {
    if (engine::Input::PointerPressedThisFrame()) ClickedWarning();
}

engine::Routine WarningController::WaitThenInviteRoutine() {
    co_await engine::WaitForSeconds(kStartDelay);
    // Set before the pulse starts, so a tap counts from the first brightening on, 1.25 s after
    // Start.
    canStart_ = true;
    co_await PulsePressTextRoutine();
}

// Up to full alpha and back to where it started, a short rest, until loading starts.
engine::Routine WarningController::PulsePressTextRoutine() {
    engine::Text* text = pressText_.Get();
    if (!text) co_return;
    // Read before the first fade, while the text still has its own alpha; read later it could be a
    // value halfway through a fade.
    const float restingAlpha = text->Color().a;
    while (!isLoading_ && pressText_) {
        engine::RectTweens::Fade(pressText_.Get(), 1, kPulseSeconds);
        co_await engine::WaitForSeconds(kPulseSeconds);
        // The text may have gone during the wait, so the reference is tested again before it is
        // used.
        if (!pressText_) co_return;
        engine::RectTweens::Fade(pressText_.Get(), restingAlpha, kPulseSeconds);
        // Covers the fade back (0.65 s) and the rest (0.15 s), so one pulse takes 0.65 + 0.80 =
        // 1.45 s.
        co_await engine::WaitForSeconds(kPulseSeconds + kPulsePause);
    }
}

void WarningController::ClickedWarning() {
    if (WarningController* self = Instance("ClickedWarning")) self->Click();
}

// A tap counts only while the start screen is up: once the home screen has replaced it, taps belong to
// the home screen. A start screen without its invitation text still starts.
bool WarningController::IsInviting() const {
    const engine::Text* text = pressText_.Get();
    return !text || text->GetNode()->ActiveInHierarchy();
}

void WarningController::Click() {
    if (isLoading_ || !canStart_ || debugLockScreen || !IsInviting()) return;
    // Set before the loading call, so further taps are refused and the pulse ends at its next loop
    // test.
    isLoading_ = true;
    ShowPressText(false);
    SetShown(progressBar_.Get(), StaticUtils::GetSettingBoolean(kShowLoadingBarKey, 1));
    SaveManager::LoadAllChannels();
}

void WarningController::ShowPressText(bool shown) {
    SetShown(pressText_.Get(), shown);
}

void WarningController::SetProgress(int number, int size) {
    WarningController* self = Instance("SetProgress");
    // A size of 0 would divide by zero below. Channel 3 of 12 sets the bar to 0.25 and the counter
    // to "3/12".
    if (!self || size <= 0) return;
    if (engine::Slider* bar = self->progressBar_.Get())
        bar->SetNormalizedValue(static_cast<float>(number) / static_cast<float>(size));
    if (engine::Text* counter = self->channelNumber_.Get())
        counter->SetText(std::to_string(number) + "/" + std::to_string(size));
}

void WarningController::SetTaskDescription(std::string text) {
    WarningController* self = Instance("SetTaskDescription");
    if (!self) return;
    if (engine::Text* task = self->taskDescription_.Get()) task->SetText(std::move(text));
}

void WarningController::Disappear() {
    WarningController* self = Instance("Disappear");
    // Only the first call starts the routine; a second one would run the fade and the screen
    // change twice.
    if (!self || self->disappearing_) return;
    self->disappearing_ = true;
    self->StartRoutine(self->DisappearRoutine());
}

// The screens change under the opaque cover.
engine::Routine WarningController::DisappearRoutine() {
    ShowPressText(false);
    FadeController::FadeInAndOut(1, 1, 1);
    if (AudioLibrary::_instance) AudioController::PlaySoundEffect(AudioLibrary::_instance->CLICK_WARNING);
    // The home screen comes 1.25 s after the fade starts and the main menu 0.35 s later, at 1.6 s;
    // both delays must fit the fade's arguments above.
    co_await engine::WaitForSeconds(kHomeScreenDelay);
    AppController::ShowHomeScreen();
    co_await engine::WaitForSeconds(kMainMenuDelay);
    AppController::StartMainMenu();
}

}  // namespace quilby
