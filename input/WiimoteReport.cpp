/*
 * Describes where the parts of each input report lie, and writes report bytes as text for logs and
 * recordings.
 */
#include "input/WiimoteReport.h"

#include <cstdio>

namespace quilby::WiimoteReport {

// Offsets count from the report id at 0, and length includes the id: 0x30 is the id and two button
// bytes, so 3.
std::optional<Layout> LayoutOf(std::uint8_t id) {
    constexpr std::size_t none = Layout::npos;
    switch (id) {
        case kStatus:
            return Layout{.length = 7, .buttons = 1};
        case kReadAnswer:
            return Layout{.length = 22, .buttons = 1};
        case kAcknowledge:
            return Layout{.length = 5, .buttons = 1};
        case 0x30:
            return Layout{.length = 3, .buttons = 1};
        case 0x31:
            return Layout{.length = 6, .buttons = 1};
        case 0x32:
            return Layout{.length = 11, .buttons = 1, .extension = 3, .extensionLength = 8};
        case 0x33:
            return Layout{.length = 18, .buttons = 1, .irExtended = 6};
        case 0x34:
            return Layout{.length = 22, .buttons = 1, .extension = 3, .extensionLength = 19};
        case 0x35:
            return Layout{.length = 22, .buttons = 1, .extension = 6, .extensionLength = 16};
        case 0x36:
            return Layout{.length = 22, .buttons = 1, .irBasic = 3, .extension = 13, .extensionLength = 9};
        // The parts follow on from each other: buttons at 1 and 2, accelerometer at 3 to 5, dots
        // at 6 to 15, extension at 16 to 21, which makes 22.
        case kButtonsAccelIrExtension:
            return Layout{.length = 22, .buttons = 1, .irBasic = 6, .extension = 16, .extensionLength = 6};
        case 0x3d:
            // The one layout without buttons, so a reader must check buttons against npos before
            // using it.
            return Layout{.length = 22, .buttons = none, .extension = 1, .extensionLength = 21};
        // The interleaved pair: buttons, and halves of the accelerometer and the camera's full mode.
        case 0x3e:
        case 0x3f:
            return Layout{.length = 22, .buttons = 1};
        default:
            return std::nullopt;
    }
}

std::string Hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Three characters a byte is one more than needed, as the first byte has no space before it:
    // 0a and ff give "0a ff", 5 characters of 6 reserved.
    out.reserve(bytes.size() * 3);
    char digits[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        if (!out.empty()) out += ' ';
        out += digits;
    }
    return out;
}

}  // namespace quilby::WiimoteReport
