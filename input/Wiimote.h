#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/HidDevice.h"
#include "input/SensorBar.h"

namespace quilby {

// Our own driver of one Wii Remote, on its HID reports alone: it sets the report mode with buttons,
// extension and infrared, starts the camera and a Nunchuk, reads every pending report without waiting,
// and keeps what they said. A remote that goes away is marked gone and reads nothing until it is given a
// device again.
class Wiimote {
public:
    static constexpr std::uint16_t kVendor = 0x057e;
    static constexpr std::uint16_t kProduct = 0x0306;
    static constexpr std::uint16_t kProductPlus = 0x0330;
    // How long an answer to the extension's id read is waited for before going on without it.
    static constexpr double kAnswerTimeout = 0.5;

    enum class Extension { None, Nunchuk, MotionPlusNunchuk, Other };
    // Every output report as it is sent.
    using OutputWatcher = std::function<void(std::span<const std::uint8_t>)>;
    // Every input report as it is read.
    using InputWatcher = std::function<void(std::span<const std::uint8_t>)>;

    Wiimote(std::unique_ptr<engine::HidDevice> device, std::string name);

    void WatchOutput(OutputWatcher watcher) { outputWatcher_ = std::move(watcher); }
    void WatchInput(InputWatcher watcher) { inputWatcher_ = std::move(watcher); }
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Starts the camera and asks for the report mode and the remote's status.
    void SetUp();
    // Consumes one pending input report: its length, or 0 or less when none was left (or it is gone).
    int ReadPendingReport();

    bool IsGone() const { return !device_; }
    const std::string& Path() const { return path_; }
    const std::string& Serial() const { return serial_; }
    // A device found again for a remote that was gone; it is set up anew.
    void Reconnect(std::unique_ptr<engine::HidDevice> device);
    // Stops the rumble and closes the device.
    void Release();

    // A Nunchuk counts once its stick has been read: its centre is never taken from a value it did not send.
    Extension CurrentExtension() const {
        return extension_ == Extension::Nunchuk && !stickRead_ ? Extension::Other : extension_;
    }
    // The Nunchuk's stick, 0 to 255 on each axis, centre near 128.
    glm::ivec2 NunchukStick() const { return stick_; }
    glm::vec2 PointingPosition() const { return bar_.PointingPosition(); }
    const std::array<glm::vec2, 2>& ProbableSensorBarDots() const { return bar_.ProbableDots(); }
    bool Held(std::uint16_t button) const { return (buttons_ & button) != 0; }

    // Lights 1 to 4 as the lowest four bits.
    void SetLeds(std::uint8_t lights);
    // Goes to the remote with the next report sent, such as a status request.
    void SetRumble(bool on) { rumble_ = on; }
    bool Rumbling() const { return rumble_; }
    void RequestStatus();

private:
    void Send(std::vector<std::uint8_t> report);
    void WriteRegister(std::uint32_t address, std::span<const std::uint8_t> data);
    void ReadRegister(std::uint32_t address, std::uint16_t size);
    void SetReportMode();
    void Handle(std::span<const std::uint8_t> report);
    void HandleStatus(std::span<const std::uint8_t> report);
    void HandleReadAnswer(std::span<const std::uint8_t> report);
    void ReadInfrared(std::span<const std::uint8_t> bytes, bool extended);
    void ReadExtension(std::span<const std::uint8_t> bytes);
    void StartExtension();
    void GiveUpWaitingForId();
    void MarkGone();

    std::unique_ptr<engine::HidDevice> device_;
    std::string name_;
    std::string path_;
    std::string serial_;
    OutputWatcher outputWatcher_;
    InputWatcher inputWatcher_;
    std::uint16_t buttons_ = 0;
    bool rumble_ = false;
    std::uint8_t leds_ = 0;
    bool extensionPlugged_ = false;
    Extension extension_ = Extension::None;
    // When the extension's id read was sent, or below 0 while none is awaited.
    double idAskedAt_ = -1;
    glm::ivec2 stick_{128, 128};
    bool stickRead_ = false;
    SensorBar bar_;
};

}  // namespace quilby
