#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/HidDevice.h"

namespace engine {

// The HID devices of the system, through hidapi's hidraw backend.
class HidDevices {
public:
    struct Info {
        std::string path;
        std::string serial;
        std::uint16_t product = 0;
    };

    // The devices of this vendor with one of these products; none on platforms without HID access.
    static std::vector<Info> Find(std::uint16_t vendor, std::initializer_list<std::uint16_t> products);
    // Opens a found device for non-blocking reads; null (logged) when it cannot be opened.
    static std::unique_ptr<HidDevice> Open(const Info& info);
};

}  // namespace engine
