/*
 * Lists the HID devices of one vendor through hidapi and opens one by its path. Find fills Info
 * records that Open takes later, and both start hidapi first through the same helper.
 */
#include "engine/platform/HidDevices.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cwchar>

#include "engine/core/Log.h"
#include "engine/platform/HidapiDevice.h"

namespace engine {

namespace {

// A character outside ASCII becomes '?', and a device without a serial number gives an empty
// string.
std::string Narrow(const wchar_t* text) {
    if (!text) return {};
    std::string out;
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

bool StartHidapi() {
    // The static runs hid_init once; a failure is remembered and not tried again.
    static const bool started = hid_init() == 0;
    if (!started) Log::Error("HID: hidapi could not start");
    return started;
}

}  // namespace

std::vector<HidDevices::Info> HidDevices::Find(std::uint16_t vendor,
                                               std::initializer_list<std::uint16_t> products) {
    std::vector<Info> found;
    if (!StartHidapi()) return found;
    // Product 0 matches any product to hidapi, so one enumeration serves the whole list of
    // products.
    hid_device_info* list = hid_enumerate(vendor, 0);
    for (hid_device_info* entry = list; entry; entry = entry->next) {
        if (std::find(products.begin(), products.end(), entry->product_id) == products.end()) continue;
        found.push_back({entry->path ? entry->path : "", Narrow(entry->serial_number), entry->product_id});
    }
    hid_free_enumeration(list);
    return found;
}

std::unique_ptr<HidDevice> HidDevices::Open(const Info& info) {
    if (!StartHidapi()) return nullptr;
    hid_device* device = hid_open_path(info.path.c_str());
    if (!device) {
        Log::Error("HID: cannot open " + info.path + " (see the README on hidraw access)");
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(device, info.path, info.serial);
}

}  // namespace engine
