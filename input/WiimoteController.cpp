#include "input/WiimoteController.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void WiimoteController::Awake() {
    SingleInstance<WiimoteController>::Claim(this);
}

void WiimoteController::OnDestroy() {
    SingleInstance<WiimoteController>::Release(this);
}

void WiimoteController::ReadProperties(const engine::PropertyReader& reader) {
    nunchuckFactorMain = reader.Float("nunchuckFactorMain", nunchuckFactorMain);
    arrowsFactorMain = reader.Float("arrowsFactorMain", arrowsFactorMain);
}

void WiimoteController::InitWiimotes() {
    if (!SingleInstance<WiimoteController>::Require("InitWiimotes")) return;
    engine::Log::Warning(
        "WiimoteController.InitWiimotes: this build has no Wii Remote driver, no remote can pair");
}

void WiimoteController::RefreshSensitivity() {
    WiimoteController* self = SingleInstance<WiimoteController>::Require("RefreshSensitivity");
    if (!self) return;
    self->nunchuckFactorMain = engine::Prefs::GetFloat(kNunchuckSensitivityKey, kDefaultNunchuckSensitivity);
    self->arrowsFactorMain = engine::Prefs::GetFloat(kDPadSensitivityKey, kDefaultDPadSensitivity);
}

}  // namespace quilby
