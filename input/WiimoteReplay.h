#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/HidDevice.h"

namespace quilby {

// A remote whose input reports come from a file, for runs and tests without a remote. Each line is
// "SECONDS HEX...": the engine time from which the report is pending, then its bytes as the device gives
// them, report id first, two hex digits a byte, separated by spaces; "#" starts a comment. A line that
// does not read so is skipped with a log line. It answers nothing by itself, and takes every output
// report.
class WiimoteReplay final : public engine::HidDevice {
public:
    struct Report {
        double time = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Null (logged) when the file cannot be read.
    static std::unique_ptr<WiimoteReplay> Load(const std::filesystem::path& file);
    // The reports of a replay's text; name is what its log lines call it.
    static std::vector<Report> Parse(const std::string& text, const std::string& name);

    int Read(std::span<std::uint8_t> buffer) override;
    bool Write(std::span<const std::uint8_t>) override { return true; }
    const std::string& Path() const override { return path_; }
    const std::string& Serial() const override { return serial_; }

private:
    WiimoteReplay(std::string path, std::vector<Report> reports)
        : path_(std::move(path)), reports_(std::move(reports)) {}

    std::string path_;
    std::string serial_;
    std::vector<Report> reports_;
    std::size_t next_ = 0;
};

}  // namespace quilby
