#pragma once

#include <memory>

#include "engine/platform/PhoneBridge.h"
#include "engine/platform/SimulatedPhone.h"

namespace testsupport {

// Installs a phone bridge for the life of a test and puts back the one it replaced.
template <class Bridge>
class BridgeScope {
public:
    explicit BridgeScope(std::unique_ptr<Bridge> bridge = std::make_unique<Bridge>())
        : bridge_(bridge.get()), previous_(engine::PhoneBridge::Install(std::move(bridge))) {}
    ~BridgeScope() { engine::PhoneBridge::Install(std::move(previous_)); }
    BridgeScope(const BridgeScope&) = delete;
    BridgeScope& operator=(const BridgeScope&) = delete;

    Bridge& operator*() const { return *bridge_; }
    Bridge* operator->() const { return bridge_; }

private:
    Bridge* bridge_;
    std::unique_ptr<engine::PhoneBridge> previous_;
};

using SimulatedPhoneScope = BridgeScope<engine::SimulatedPhone>;

}  // namespace testsupport
