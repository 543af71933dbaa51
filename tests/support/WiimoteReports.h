#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace testsupport {

// Input reports of a Wii Remote in the replay's line form, made as the remote would send them.
namespace WiimoteReports {

using Bytes = std::vector<std::uint8_t>;

inline std::string Line(double seconds, const Bytes& bytes) {
    char text[8];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    std::string line = text;
    for (std::uint8_t byte : bytes) {
        std::snprintf(text, sizeof text, " %02x", byte);
        line += text;
    }
    return line + "\n";
}

// Buttons, accelerometer, infrared and extension: the report mode the driver asks for. Dots are camera
// pixels; without them the camera sees nothing.
inline Bytes Data(std::uint16_t buttons, std::optional<std::array<glm::ivec2, 2>> dots = std::nullopt,
                  glm::ivec2 stick = {0xff, 0xff}) {
    Bytes report{
        0x37, static_cast<std::uint8_t>(buttons & 0xff), static_cast<std::uint8_t>(buttons >> 8), 0x80, 0x80,
        0x98};
    Bytes ir(10, 0xff);
    if (dots) {
        const glm::ivec2 a = (*dots)[0], b = (*dots)[1];
        ir[0] = static_cast<std::uint8_t>(a.x), ir[1] = static_cast<std::uint8_t>(a.y);
        ir[2] =
            static_cast<std::uint8_t>(((a.y >> 8) << 6) | ((a.x >> 8) << 4) | ((b.y >> 8) << 2) | (b.x >> 8));
        ir[3] = static_cast<std::uint8_t>(b.x), ir[4] = static_cast<std::uint8_t>(b.y);
    }
    report.insert(report.end(), ir.begin(), ir.end());
    Bytes extension{
        static_cast<std::uint8_t>(stick.x), static_cast<std::uint8_t>(stick.y), 0x80, 0x80, 0x80, 0x03};
    report.insert(report.end(), extension.begin(), extension.end());
    return report;
}

// A data report whose camera sees one dot only: the second of the pair reads as out of sight.
inline Bytes OneDot(glm::ivec2 dot) {
    Bytes report = Data(0, std::array{dot, glm::ivec2(0)});
    report[6 + 2] |= 0x0f;
    report[6 + 3] = report[6 + 4] = 0xff;
    return report;
}

// The remote's status, with an extension plugged in or not.
inline Bytes Status(bool extension) {
    return {0x20, 0x00, 0x00, static_cast<std::uint8_t>(extension ? 0x02 : 0x00), 0x00, 0x00, 0xc8};
}

// The answer to the driver's read of the extension's id, 6 bytes at 0xa400fa.
inline Bytes ExtensionId(std::array<std::uint8_t, 6> id) {
    Bytes report{0x21, 0x00, 0x00, 0x50, 0x00, 0xfa};
    report.insert(report.end(), id.begin(), id.end());
    report.resize(22, 0x00);
    return report;
}
inline Bytes NunchukId() {
    return ExtensionId({0x00, 0x00, 0xa4, 0x20, 0x00, 0x00});
}

// Two dots whose middle is where the remote points, from 0 to 1 with y up (x seen mirrored).
inline std::array<glm::ivec2, 2> DotsPointingAt(glm::vec2 pointing, int spread = 100) {
    const float x = 1023 - pointing.x * 1023, y = pointing.y * 767;
    return {glm::ivec2(static_cast<int>(x) - spread, static_cast<int>(y)),
            glm::ivec2(static_cast<int>(x) + spread, static_cast<int>(y))};
}

}  // namespace WiimoteReports
}  // namespace testsupport
