/*
 * Talks to one remote through its reports. Output goes through Send, which adds the rumble bit and
 * does nothing without a device; input is taken by ReadPendingReport and spread by Handle to the
 * buttons, the sensor bar, the extension and the status or read answers. A status that shows a
 * newly plugged extension starts it and asks for its id, and the answer decides whether stick
 * bytes are read. A failed read marks the remote gone until Reconnect brings a device.
 */
#include "input/Wiimote.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "input/WiimoteReport.h"

namespace quilby {

namespace R = WiimoteReport;

namespace {

constexpr std::size_t kMaxReport = 32;
// The camera's sensitivity blocks at the maximum sensitivity the camera is documented with.
constexpr std::uint8_t kSensitivity1[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0x41};
constexpr std::uint8_t kSensitivity2[] = {0x40, 0x00};
constexpr std::uint8_t kNunchukId[] = {0x00, 0x00, 0xa4, 0x20, 0x00, 0x00};
// A Motion Plus passing a Nunchuk through.
constexpr std::uint8_t kMotionPlusNunchukId[] = {0x00, 0x00, 0xa4, 0x20, 0x05, 0x05};

std::string HexByte(std::uint8_t byte) {
    return "0x" + R::Hex(std::span<const std::uint8_t>(&byte, 1));
}

}  // namespace

Wiimote::Wiimote(std::unique_ptr<engine::HidDevice> device, std::string name)
    : device_(std::move(device)), name_(std::move(name)) {
    // Copied out of the device because a remote that is gone is still recognised by them when its
    // device no longer exists.
    if (device_) path_ = device_->Path(), serial_ = device_->Serial();
}

void Wiimote::Send(std::vector<std::uint8_t> report) {
    if (!device_) return;
    // The motor follows this bit in each output report, so a report of any kind sent without it
    // would stop a running rumble.
    if (report.size() > 1 && rumble_) report[1] |= R::kRumbleBit;
    if (outputWatcher_) outputWatcher_(report);
    if (!device_->Write(report))
        engine::Log::Warning(name_ + ": output report " + HexByte(report[0]) + " not taken");
}

void Wiimote::WriteRegister(std::uint32_t address, std::span<const std::uint8_t> data) {
    // A write has a fixed length: id, flag, three address bytes from high to low, the size, then
    // 16 data bytes padded with zeros. Data past 16 bytes is cut off.
    std::vector<std::uint8_t> report(22, 0);
    report[0] = R::kWriteMemory;
    report[1] = R::kEnableBit;
    report[2] = static_cast<std::uint8_t>(address >> 16);
    report[3] = static_cast<std::uint8_t>(address >> 8);
    report[4] = static_cast<std::uint8_t>(address);
    report[5] = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), 16));
    std::copy_n(data.begin(), report[5], report.begin() + 6);
    Send(std::move(report));
}

void Wiimote::ReadRegister(std::uint32_t address, std::uint16_t size) {
    Send({R::kReadMemory, R::kEnableBit, static_cast<std::uint8_t>(address >> 16),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address),
          static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)});
}

void Wiimote::SetReportMode() {
    Send({R::kReportMode, R::kEnableBit, R::kButtonsAccelIrExtension});
}

void Wiimote::SetUp() {
    const std::uint8_t on = 0x08, basic = R::kIrModeBasic;
    Send({R::kIrPixelClock, R::kEnableBit});
    Send({R::kIrLogic, R::kEnableBit});
    WriteRegister(R::kIrControl, {&on, 1});
    WriteRegister(R::kIrSensitivity1, kSensitivity1);
    WriteRegister(R::kIrSensitivity2, kSensitivity2);
    WriteRegister(R::kIrMode, {&basic, 1});
    WriteRegister(R::kIrControl, {&on, 1});
    SetReportMode();
    // The answer reaches HandleStatus, which is how an extension that is already plugged in gets
    // started.
    RequestStatus();
}

void Wiimote::SetLeds(std::uint8_t lights) {
    // The lights travel in the high four bits, so 0b0101 is sent as 0x50 and the low bits stay
    // free for Send's rumble bit. The value is kept for Reconnect.
    leds_ = lights & 0x0f;
    Send({R::kLeds, static_cast<std::uint8_t>(leds_ << 4)});
}

void Wiimote::RequestStatus() {
    Send({R::kStatusRequest, 0x00});
}

int Wiimote::ReadPendingReport() {
    // Checked before the read, so that the wait also ends on a remote that sends nothing.
    if (idAskedAt_ >= 0 && engine::Time::time() - idAskedAt_ > kAnswerTimeout) GiveUpWaitingForId();
    if (!device_) return 0;
    std::uint8_t buffer[kMaxReport];
    int length = device_->Read(buffer);
    if (length < 0) {
        // Returning 0 after this ends a caller's loop over the pending reports.
        MarkGone();
        return 0;
    }
    if (length == 0) return 0;
    std::span<const std::uint8_t> report(buffer, static_cast<std::size_t>(length));
    if (inputWatcher_) inputWatcher_(report);
    Handle(report);
    return length;
}

void Wiimote::Handle(std::span<const std::uint8_t> report) {
    auto layout = R::LayoutOf(report[0]);
    if (!layout) {
        engine::Log::Warning(name_ + ": unknown input report " + HexByte(report[0]) + ", skipped");
        return;
    }
    // Skipped as a whole, so that the fixed offsets and subspans below stay inside the report.
    if (report.size() < layout->length) {
        engine::Log::Warning(name_ + ": input report " + HexByte(report[0]) + " of " +
                             std::to_string(report.size()) + " bytes is shorter than " +
                             std::to_string(layout->length) + ", skipped");
        return;
    }
    if (layout->buttons != R::Layout::npos)
        buttons_ = static_cast<std::uint16_t>(report[layout->buttons] | (report[layout->buttons + 1] << 8)) &
                   R::kButtonMask;
    if (layout->irBasic != R::Layout::npos) ReadInfrared(report.subspan(layout->irBasic, 10), false);
    if (layout->irExtended != R::Layout::npos) ReadInfrared(report.subspan(layout->irExtended, 12), true);
    if (layout->extension != R::Layout::npos)
        ReadExtension(report.subspan(layout->extension, layout->extensionLength));
    if (report[0] == R::kStatus) HandleStatus(report);
    if (report[0] == R::kReadAnswer) HandleReadAnswer(report);
}

// The remote stops its data reports after a status report until the mode is set again.
void Wiimote::HandleStatus(std::span<const std::uint8_t> report) {
    const bool plugged = (report[3] & R::kStatusExtensionBit) != 0;
    // Only the change to plugged starts the extension. Switching the rumble also asks for a
    // status, and those answers must not restart a Nunchuk that is already being read.
    if (plugged && !extensionPlugged_) StartExtension();
    if (!plugged) {
        extension_ = Extension::None;
        idAskedAt_ = -1;
    }
    extensionPlugged_ = plugged;
    SetReportMode();
}

void Wiimote::StartExtension() {
    // These two writes start the extension with its data unencrypted. Until the id arrives the
    // type is Other, whose data ReadExtension ignores, and clearing stickRead_ keeps an earlier
    // Nunchuk's stick position from counting.
    const std::uint8_t first = 0x55, second = 0x00;
    WriteRegister(R::kExtensionInit1, {&first, 1});
    WriteRegister(R::kExtensionInit2, {&second, 1});
    ReadRegister(R::kExtensionId, R::kExtensionIdLength);
    extension_ = Extension::Other;
    stickRead_ = false;
    idAskedAt_ = engine::Time::time();
}

void Wiimote::GiveUpWaitingForId() {
    // The type stays Other, so the stick is not read, and an answer that comes later is ignored
    // because none is awaited.
    idAskedAt_ = -1;
    engine::Log::Warning(name_ + ": the extension did not say what it is; going on without it");
}

void Wiimote::HandleReadAnswer(std::span<const std::uint8_t> report) {
    // An answer carries only the low 16 bits of the address it was read from, high byte first, so
    // just those are compared.
    const std::uint16_t offset = static_cast<std::uint16_t>((report[4] << 8) | report[5]);
    if (idAskedAt_ < 0 || offset != (R::kExtensionId & 0xffff)) return;
    idAskedAt_ = -1;
    // The low four bits hold the error code, 0 for success.
    if ((report[3] & 0x0f) != 0) {
        engine::Log::Warning(name_ + ": the extension's id could not be read");
        return;
    }
    auto id = report.subspan(6, R::kExtensionIdLength);
    extension_ = std::equal(id.begin(), id.end(), kNunchukId)             ? Extension::Nunchuk
                 : std::equal(id.begin(), id.end(), kMotionPlusNunchukId) ? Extension::MotionPlusNunchuk
                                                                          : Extension::Other;
    engine::Log::Info(name_ + ": extension " + R::Hex(id));
}

// Basic mode packs two dots in 5 bytes; extended mode gives each dot 3. A dot out of sight reads 1023.
void Wiimote::ReadInfrared(std::span<const std::uint8_t> bytes, bool extended) {
    std::vector<glm::vec2> seen;
    auto take = [&seen](int x, int y) {
        // One coordinate at 1023 is enough to drop the dot.
        if (x < 1023 && y < 1023) seen.emplace_back(static_cast<float>(x), static_cast<float>(y));
    };
    if (extended) {
        for (std::size_t i = 0; i + 3 <= bytes.size(); i += 3) {
            std::uint8_t high = bytes[i + 2];
            take(bytes[i] | (((high >> 4) & 0x03) << 8), bytes[i + 1] | (((high >> 6) & 0x03) << 8));
        }
    } else {
        for (std::size_t i = 0; i + 5 <= bytes.size(); i += 5) {
            // The middle byte holds the top two bits of four coordinates, from the highest: y and
            // x of the first dot, then y and x of the second. 0xb4 (10 11 01 00) adds 512, 768,
            // 256 and 0 to them.
            std::uint8_t high = bytes[i + 2];
            take(bytes[i] | (((high >> 4) & 0x03) << 8), bytes[i + 1] | (((high >> 6) & 0x03) << 8));
            take(bytes[i + 3] | ((high & 0x03) << 8), bytes[i + 4] | (((high >> 2) & 0x03) << 8));
        }
    }
    // An empty list is passed on too, since that is what makes the bar count as unseen.
    bar_.Update(seen);
}

void Wiimote::ReadExtension(std::span<const std::uint8_t> bytes) {
    // A Motion Plus interleaves its own data with the Nunchuk's, which the launcher does not read.
    if (extension_ != Extension::Nunchuk || bytes.size() < 2) return;
    stick_ = {bytes[0], bytes[1]};
    stickRead_ = true;
}

void Wiimote::MarkGone() {
    engine::Log::Warning(name_ + " is gone; the pairing button finds it again");
    device_.reset();
    // With no button held, the next check of the clicks releases whatever was pressed. Clearing
    // the plugged state lets the first status after a reconnect start the extension again; path,
    // serial and lights are kept.
    buttons_ = 0;
    extensionPlugged_ = false;
    extension_ = Extension::None;
    idAskedAt_ = -1;
    bar_.Forget();
}

void Wiimote::Reconnect(std::unique_ptr<engine::HidDevice> device) {
    device_ = std::move(device);
    if (device_) path_ = device_->Path(), serial_ = device_->Serial();
    SetUp();
    if (leds_) SetLeds(leds_);
}

void Wiimote::Release() {
    if (!device_) return;
    // The cleared flag reaches the remote only with a report, so a status request carries it
    // before the device is closed.
    if (rumble_) {
        rumble_ = false;
        RequestStatus();
    }
    device_.reset();
}

}  // namespace quilby
