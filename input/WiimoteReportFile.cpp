#include "input/WiimoteReportFile.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "input/WiimoteReport.h"

namespace quilby {

WiimoteReportFile::WiimoteReportFile(const std::filesystem::path& path) : out_(path, std::ios::trunc) {
    if (!out_) engine::Log::Error("Wii Remote reports: cannot write " + path.string());
}

// Each line is flushed, so that a run that ends badly still leaves every report it sent.
void WiimoteReportFile::Write(double seconds, std::optional<int> index,
                              std::span<const std::uint8_t> report) {
    if (!out_) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", seconds);
    out_ << time << ' ';
    if (index) out_ << *index << ' ';
    out_ << WiimoteReport::Hex(report) << '\n';
    out_.flush();
}

}  // namespace quilby
