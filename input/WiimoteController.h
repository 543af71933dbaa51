#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Routine.h"
#include "engine/platform/SystemPointer.h"
#include "input/WiimoteParams.h"
#include "input/WiimoteReportFile.h"
#include "input/WiimoteRunOptions.h"
#include "launcher/NavigationArrows.h"

namespace quilby {

// The Wii Remotes: the list of connected remotes, stepped once a frame in list order, the system
// pointer the main remote drives, the speeds and rumble times, and the release of every remote at quit.
class WiimoteController : public engine::ComponentOf<WiimoteController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "WiimoteController";
    static inline WiimoteController* _instance = nullptr;

    static constexpr const char* kNunchuckSensitivityKey = "NunchuckSensitivity";
    static constexpr const char* kDPadSensitivityKey = "DPadSensitivity";
    // What the preferences give a speed that was never stored.
    static constexpr float kDefaultNunchuckSensitivity = 0.03f;
    static constexpr float kDefaultDPadSensitivity = 2.5f;
    // The speeds before anything is stored.
    static constexpr float kInitialNunchuckFactor = 0.035f;
    static constexpr float kInitialArrowsFactor = 3;

    // Run when home is pressed on any remote; the editor sets it to its pause button.
    static inline std::function<void()> homePressed;

    // Finds paired remotes the list does not hold yet and adds them; a remote that was gone takes its
    // old place again. On a phone none is found.
    static void InitWiimotes();
    // Reads both speeds from the preferences.
    static void RefreshSensitivity();
    // Adds the run's replayed remotes and opens its report files; false (logged) when a replay cannot be
    // read or a report file cannot be written.
    static bool UseRunOptions(const WiimoteRunOptions& options);
    static void RumbleMain(float time);
    static void ClearWiimotes();
    // Developer aids: rumble the first remote briefly; put the system pointer at debugMousePos.
    static void DebugRumble();
    static void DebugMouse();

    // A copy of the controller starts without remotes.
    engine::FreshOnCopy<std::vector<std::unique_ptr<WiimoteParams>>> wiimoteData;
    float stabilizationFactor = 2;
    float extraControllerMultiplier = 2;
    float rumbleDelay = 0.5f;
    float connectRumbleTime = 0.4f;
    float buttonRumbleTime = 0.05f;
    float nunchuckFactorMain = kInitialNunchuckFactor;
    float nunchuckFactorExtra = 0.05f;
    float arrowsFactorMain = kInitialArrowsFactor;
    float arrowsFactorExtra = 4.5f;
    float debugRumbleTime = 0.01f;
    glm::vec2 debugMousePos{500, 500};

    // The pointer the main remote drives, chosen when first needed.
    engine::SystemPointer& Pointer();
    // The arrow plus (forward) or minus presses now.
    ArrowController* ArrowFor(bool forward) const { return arrows_.For(forward); }
    void StartRumble(int index, float time);
    // Sets a remote up on the device and appends it; label names it in the log.
    void AddRemote(std::unique_ptr<engine::HidDevice> device, const std::string& label);
    void RefreshWiimoteData();

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool FindAgain(const std::string& path, const std::string& serial);
    WiimoteParams* Find(int index) const;
    void RecordInput(Wiimote& wiimote);
    engine::Routine RumbleRoutine(int index, float time);

    // What a run opened; a copy of the controller opens its own.
    struct Devices {
        std::unique_ptr<engine::SystemPointer> pointer;
        std::optional<WiimoteReportFile> log;
        std::optional<WiimoteReportFile> record;
        bool recording = false;
    };
    engine::FreshOnCopy<Devices> devices_;
    NavigationArrows arrows_;
};

}  // namespace quilby
