#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class CloneMap;
class Slider;
class Text;
}  // namespace engine

namespace quilby {

// The start screen: after a short wait it invites a tap with a pulsing text; the tap starts loading the
// channels, whose progress it shows on a bar and a counter; when they are placed it hands over to the
// home screen under the fade cover. It lives on a node that stays active (its routines outlive the
// screen it draws on, "GameCanvas/WarningView" of the main scene).
class WarningController : public engine::ComponentOf<WarningController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "WarningController";
    static inline WarningController* _instance = nullptr;

    static constexpr const char* kShowLoadingBarKey = "ShowLoadingBar";
    static constexpr float kStartDelay = 1.25f;
    static constexpr float kPulseSeconds = 0.65f;
    static constexpr float kPulsePause = 0.15f;
    static constexpr float kHomeScreenDelay = 1.25f;
    static constexpr float kMainMenuDelay = 0.35f;

    // The tap: refused while loading, before the invitation shows, once the start screen is hidden, or
    // with debugLockScreen.
    static void ClickedWarning();
    // Loading has ended: fade over to the home screen and start the main menu.
    static void Disappear();
    // Channel number of size: the bar at number / size, the counter "number/size".
    static void SetProgress(int number, int size);
    static void SetTaskDescription(std::string text);

    bool CanStart() const { return canStart_; }
    bool IsLoading() const { return isLoading_; }
    // Never starts loading when set (a scene setting for working on the shop at start).
    bool debugLockScreen = false;

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static WarningController* Instance(const char* operation);
    bool IsInviting() const;
    void Click();
    engine::Routine WaitThenInviteRoutine();
    engine::Routine PulsePressTextRoutine();
    engine::Routine DisappearRoutine();
    void ShowPressText(bool shown);

    engine::Ref<engine::Text> pressText_;
    engine::Ref<engine::Slider> progressBar_;
    engine::Ref<engine::Text> channelNumber_;
    engine::Ref<engine::Text> taskDescription_;
    bool canStart_ = false;
    bool isLoading_ = false;
    bool disappearing_ = false;
};

}  // namespace quilby
