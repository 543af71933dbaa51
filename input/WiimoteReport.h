#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The Wii Remote's HID reports, as the remote documents them in public: output reports the host sends,
// input reports the remote answers with, each with its report id as the first byte.
namespace quilby::WiimoteReport {

// Output reports. The lowest bit of the byte after the id is the rumble motor in every one of them.
constexpr std::uint8_t kLeds = 0x11;
constexpr std::uint8_t kReportMode = 0x12;
constexpr std::uint8_t kIrPixelClock = 0x13;
constexpr std::uint8_t kStatusRequest = 0x15;
constexpr std::uint8_t kWriteMemory = 0x16;
constexpr std::uint8_t kReadMemory = 0x17;
constexpr std::uint8_t kIrLogic = 0x1a;
constexpr std::uint8_t kRumbleBit = 0x01;
// The flag of the byte after the id that asks for continuous reports, turns the camera on, or picks the
// control registers (not the EEPROM) for a memory access.
constexpr std::uint8_t kEnableBit = 0x04;

// Input reports.
constexpr std::uint8_t kStatus = 0x20;
constexpr std::uint8_t kReadAnswer = 0x21;
constexpr std::uint8_t kAcknowledge = 0x22;
// Buttons, accelerometer, 10 bytes of infrared dots and 6 extension bytes: all the launcher reads.
constexpr std::uint8_t kButtonsAccelIrExtension = 0x37;

// The status report's flag byte.
constexpr std::uint8_t kStatusExtensionBit = 0x02;

// Where the parts of an input report sit; absent parts are npos.
struct Layout {
    std::size_t length = 0;
    std::size_t buttons = npos;
    std::size_t irBasic = npos;     // 10 bytes: two pairs of dots
    std::size_t irExtended = npos;  // 12 bytes: four dots of 3 bytes
    std::size_t extension = npos;
    std::size_t extensionLength = 0;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

// The layout of an input report id, or nothing for an id the remote never sends.
std::optional<Layout> LayoutOf(std::uint8_t id);

// Button bits of the two button bytes: the first holds the D-pad and plus, the second the others.
enum Button : std::uint16_t {
    kLeft = 0x0001,
    kRight = 0x0002,
    kDown = 0x0004,
    kUp = 0x0008,
    kPlus = 0x0010,
    kTwo = 0x0100,
    kOne = 0x0200,
    kB = 0x0400,
    kA = 0x0800,
    kMinus = 0x1000,
    kHome = 0x8000,
};
constexpr std::uint16_t kButtonMask = 0x9f1f;

// Registers of the infrared camera and the extension.
constexpr std::uint32_t kIrControl = 0xb00030;
constexpr std::uint32_t kIrSensitivity1 = 0xb00000;
constexpr std::uint32_t kIrSensitivity2 = 0xb0001a;
constexpr std::uint32_t kIrMode = 0xb00033;
constexpr std::uint8_t kIrModeBasic = 1;
// Writing 0x55 here and then 0x00 at the second register starts an extension without encryption.
constexpr std::uint32_t kExtensionInit1 = 0xa400f0;
constexpr std::uint32_t kExtensionInit2 = 0xa400fb;
constexpr std::uint32_t kExtensionId = 0xa400fa;
constexpr std::size_t kExtensionIdLength = 6;

// Bytes as two hex digits each, separated by spaces.
std::string Hex(std::span<const std::uint8_t> bytes);

}  // namespace quilby::WiimoteReport
