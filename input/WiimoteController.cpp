/*
 * Holds the remotes in a list, where a remote's index is its place, and refreshes them once a
 * frame. The static calls work through the one controller that holds the instance. Devices found
 * by InitWiimotes and files loaded by UseRunOptions both join through AddRemote, while a device
 * already known goes back to its old entry. Each rumble runs as a routine that finds its remote by
 * index, and ClearWiimotes stops these before it releases the remotes.
 */
#include "input/WiimoteController.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/platform/HidDevices.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemPointer.h"
#include "engine/runtime/Engine.h"
#include "input/WiimoteReplay.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void WiimoteController::Awake() {
    SingleInstance<WiimoteController>::Claim(this);
}

// A stored speed applies from the start; without one the built-in speeds hold.
void WiimoteController::Start() {
    if (_instance != this) return;
    // One stored key is enough to replace both speeds: with only the Nunchuk's stored, the arrows'
    // speed becomes the preference default of 2.5 instead of staying at its initial 3.
    if (engine::Prefs::HasKey(kNunchuckSensitivityKey) || engine::Prefs::HasKey(kDPadSensitivityKey))
        RefreshSensitivity();
    engine::Engine* engine = engine::Engine::Instance();
    // Headless runs open no devices here, but replayed remotes can still be added through
    // UseRunOptions.
    if (engine && !engine->Settings().headless && engine::Platform::IsDesktop()) InitWiimotes();
}

void WiimoteController::OnDestroy() {
    if (_instance != this) return;
    // Comes before the release of the instance, because ClearWiimotes reaches the list through
    // _instance.
    ClearWiimotes();
    SingleInstance<WiimoteController>::Release(this);
}

void WiimoteController::ReadProperties(const engine::PropertyReader& reader) {
    stabilizationFactor = reader.Float("stabilizationFactor", stabilizationFactor);
    extraControllerMultiplier = reader.Float("extraControllerMultiplier", extraControllerMultiplier);
    rumbleDelay = reader.Float("rumbleDelay", rumbleDelay);
    connectRumbleTime = reader.Float("connectRumbleTime", connectRumbleTime);
    buttonRumbleTime = reader.Float("buttonRumbleTime", buttonRumbleTime);
    nunchuckFactorMain = reader.Float("nunchuckFactorMain", nunchuckFactorMain);
    nunchuckFactorExtra = reader.Float("nunchuckFactorExtra", nunchuckFactorExtra);
    arrowsFactorMain = reader.Float("arrowsFactorMain", arrowsFactorMain);
    arrowsFactorExtra = reader.Float("arrowsFactorExtra", arrowsFactorExtra);
    debugRumbleTime = reader.Float("debugRumbleTime", debugRumbleTime);
    debugMousePos = reader.Vec2("debugMousePos", debugMousePos);
    arrows_.Read(reader);
}

void WiimoteController::RemapReferences(const engine::CloneMap& map) {
    arrows_.Remap(map);
}

engine::SystemPointer& WiimoteController::Pointer() {
    if (!devices_.pointer) {
        engine::Engine* engine = engine::Engine::Instance();
        // Without an engine the choice is made as for a headless run.
        devices_.pointer = engine::SystemPointer::Choose(!engine || engine->Settings().headless);
    }
    return *devices_.pointer;
}

void WiimoteController::Update() {
    RefreshWiimoteData();
}

void WiimoteController::RefreshWiimoteData() {
    for (auto& params : wiimoteData) params->Refresh();
}

WiimoteParams* WiimoteController::Find(int index) const {
    for (const auto& params : wiimoteData) {
        if (params->index == index) return params.get();
    }
    return nullptr;
}

void WiimoteController::AddRemote(std::unique_ptr<engine::HidDevice> device, const std::string& label) {
    // The list only grows at its end or is cleared whole, so its size is the next free index.
    const int index = static_cast<int>(wiimoteData.size());
    auto wiimote = std::make_unique<Wiimote>(std::move(device), "Wii Remote " + std::to_string(index));
    // Attached before SetUp, so that the log also holds the reports that set the remote up.
    if (devices_.log) {
        wiimote->WatchOutput([this, index](std::span<const std::uint8_t> report) {
            if (devices_.log) devices_.log->Write(engine::Time::time(), index, report);
        });
    }
    wiimote->SetUp();
    wiimoteData.push_back(WiimoteParams::Create(*this, std::move(wiimote), index));
    WiimoteParams& params = *wiimoteData.back();
    params.SetIndexLeds();
    // The remote has to be in the list by now: RumbleRoutine looks it up there, and if it found
    // nothing it would end with canRumble still false.
    params.Rumble(connectRumbleTime);
    engine::Log::Info("Wii Remote " + std::to_string(index) + " added: " + label);
}

bool WiimoteController::FindAgain(const std::string& path, const std::string& serial) {
    for (auto& params : wiimoteData) {
        Wiimote& wiimote = *params->wiimote;
        // The serial recognises a remote that comes back under another path. Empty serials are not
        // compared, or two remotes without one would pass for the same.
        const bool same = wiimote.Path() == path || (!serial.empty() && wiimote.Serial() == serial);
        if (!same) continue;
        if (wiimote.IsGone()) {
            auto device = engine::HidDevices::Open({.path = path, .serial = serial});
            // True even though the open failed: the device belongs to this entry, which stays gone
            // until a later search, and must not be added a second time.
            if (!device) return true;
            wiimote.Reconnect(std::move(device));
            engine::Log::Info(wiimote.Name() + " is back");
        }
        return true;
    }
    return false;
}

void WiimoteController::InitWiimotes() {
    WiimoteController* self = SingleInstance<WiimoteController>::Require("InitWiimotes");
    if (!self || engine::Platform::IsPhone()) return;
    for (const auto& info :
         engine::HidDevices::Find(Wiimote::kVendor, {Wiimote::kProduct, Wiimote::kProductPlus})) {
        if (self->FindAgain(info.path, info.serial)) continue;
        auto device = engine::HidDevices::Open(info);
        if (!device) continue;
        self->AddRemote(std::move(device), info.path);
        // Only the first remote added here while a record file is open gets recorded, so
        // UseRunOptions has to run before the search. Attaching after AddRemote loses no input,
        // since reports are first read in a later refresh.
        if (self->devices_.record && !self->devices_.recording)
            self->RecordInput(*self->wiimoteData.back()->wiimote);
    }
}

void WiimoteController::RecordInput(Wiimote& wiimote) {
    devices_.recording = true;
    wiimote.WatchInput([this](std::span<const std::uint8_t> report) {
        if (devices_.record) devices_.record->Write(engine::Time::time(), std::nullopt, report);
    });
}

bool WiimoteController::UseRunOptions(const WiimoteRunOptions& options) {
    WiimoteController* self = SingleInstance<WiimoteController>::Require("UseRunOptions");
    if (!self) return false;
    // A failure is remembered but does not stop the rest: the other files are still opened and the
    // other replays still added. The log comes first, so that it covers the replayed remotes'
    // output.
    bool ok = true;
    if (!options.log.empty()) ok = self->devices_.log.emplace(options.log).Ok() && ok;
    if (!options.record.empty()) ok = self->devices_.record.emplace(options.record).Ok() && ok;
    for (const auto& file : options.replays) {
        auto replay = WiimoteReplay::Load(file);
        if (!replay) {
            ok = false;
            continue;
        }
        self->AddRemote(std::move(replay), "replay of " + file.string());
    }
    return ok;
}

void WiimoteController::RefreshSensitivity() {
    WiimoteController* self = SingleInstance<WiimoteController>::Require("RefreshSensitivity");
    if (!self) return;
    self->nunchuckFactorMain = engine::Prefs::GetFloat(kNunchuckSensitivityKey, kDefaultNunchuckSensitivity);
    self->arrowsFactorMain = engine::Prefs::GetFloat(kDPadSensitivityKey, kDefaultDPadSensitivity);
}

void WiimoteController::RumbleMain(float time) {
    if (!_instance) return;
    WiimoteParams* main = _instance->Find(0);
    if (main && main->IsMain()) main->Rumble(time);
}

void WiimoteController::StartRumble(int index, float time) {
    StartRoutine(RumbleRoutine(index, time));
}

// Looked up by index at each step, so that a remote cleared meanwhile is left alone.
engine::Routine WiimoteController::RumbleRoutine(int index, float time) {
    WiimoteParams* params = Find(index);
    if (!params) co_return;
    params->wiimote->SetRumble(true);
    // SetRumble only notes the wish; this request is the report that carries it to the remote,
    // here and when the motor stops.
    params->wiimote->RequestStatus();
    co_await engine::WaitForSeconds(time);
    if (!(params = Find(index))) co_return;
    params->wiimote->SetRumble(false);
    params->wiimote->RequestStatus();
    // The remote takes no new rumble during this pause either. With the default times, the 0.4
    // seconds on connecting block others for about 0.9 seconds.
    co_await engine::WaitForSeconds(rumbleDelay);
    if ((params = Find(index))) params->canRumble = true;
}

void WiimoteController::ClearWiimotes() {
    if (!_instance) return;
    // Stopped first, so that no rumble routine resumes on a remote being released. A motor still
    // running is switched off by the remote's own release.
    _instance->StopAllRoutines();
    for (auto& params : _instance->wiimoteData) params->CleanUp();
    _instance->wiimoteData.clear();
}

void WiimoteController::DebugRumble() {
    if (_instance && !_instance->wiimoteData.empty())
        _instance->wiimoteData.front()->Rumble(_instance->debugRumbleTime);
}

void WiimoteController::DebugMouse() {
    if (_instance) _instance->Pointer().MoveTo(glm::ivec2(_instance->debugMousePos));
}

}  // namespace quilby
