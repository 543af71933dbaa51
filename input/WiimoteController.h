#pragma once

#include "engine/core/Behaviour.h"

namespace quilby {

// The Wii Remotes: the pointer speeds of the main remote. There is no driver in this build yet, so no
// remote is ever found; the speeds are kept for when one is.
class WiimoteController : public engine::ComponentOf<WiimoteController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "WiimoteController";
    static inline WiimoteController* _instance = nullptr;

    static constexpr const char* kNunchuckSensitivityKey = "NunchuckSensitivity";
    static constexpr const char* kDPadSensitivityKey = "DPadSensitivity";
    // What the preferences give a speed that was never stored.
    static constexpr float kDefaultNunchuckSensitivity = 0.03f;
    static constexpr float kDefaultDPadSensitivity = 2.5f;

    // Looks for remotes to pair; without a driver it only says so in the log.
    static void InitWiimotes();
    // Reads both speeds from the preferences. Not run at start: the built-in speeds hold until the user
    // changes one.
    static void RefreshSensitivity();

    // The speeds before anything is stored.
    static constexpr float kInitialNunchuckFactor = 0.035f;
    static constexpr float kInitialArrowsFactor = 3;

    // Pointer speed of the Nunchuk's stick and of the D-pad on the main remote.
    float nunchuckFactorMain = kInitialNunchuckFactor;
    float arrowsFactorMain = kInitialArrowsFactor;

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace quilby
