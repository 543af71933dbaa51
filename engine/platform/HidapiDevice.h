/*
 * Wraps one open hidapi handle as a HidDevice, owning it from construction until the destructor
 * closes it.
 */
#pragma once

#include <string>

#include "engine/platform/HidDevice.h"

// Declared here so that users of this header need not include hidapi's own.
struct hid_device_;

namespace engine {

// A device opened through hidapi, closed with it.
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device_* device, std::string path, std::string serial)
        : device_(device), path_(std::move(path)), serial_(std::move(serial)) {}
    ~HidapiDevice() override;
    // A copy would close the same handle a second time.
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    int Read(std::span<std::uint8_t> buffer) override;
    bool Write(std::span<const std::uint8_t> report) override;
    const std::string& Path() const override { return path_; }
    const std::string& Serial() const override { return serial_; }

private:
    hid_device_* device_;
    std::string path_;
    std::string serial_;
};

}  // namespace engine
