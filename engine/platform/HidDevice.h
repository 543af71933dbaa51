#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace engine {

// One HID device's report channel. Reads never wait: a frame reads what is pending and goes on.
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // One pending input report into buffer, report id first: its length, 0 when none is pending, or less
    // than 0 when the device is gone.
    virtual int Read(std::span<std::uint8_t> buffer) = 0;
    // Sends one output report, report id first; false when the device did not take it.
    virtual bool Write(std::span<const std::uint8_t> report) = 0;
    // What finds the same device again after it went away.
    virtual const std::string& Path() const = 0;
    virtual const std::string& Serial() const = 0;
};

}  // namespace engine
