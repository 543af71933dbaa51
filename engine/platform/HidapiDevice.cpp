/*
 * Forwards to hidapi: a zero timeout makes Read return at once, and a Write succeeds only when the
 * whole report went out.
 */
#include "engine/platform/HidapiDevice.h"

#include <hidapi/hidapi.h>

namespace engine {

HidapiDevice::~HidapiDevice() {
    hid_close(device_);
}

int HidapiDevice::Read(std::span<std::uint8_t> buffer) {
    return hid_read_timeout(device_, buffer.data(), buffer.size(), 0);
}

bool HidapiDevice::Write(std::span<const std::uint8_t> report) {
    return hid_write(device_, report.data(), report.size()) == static_cast<int>(report.size());
}

}  // namespace engine
