#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>

namespace quilby {

// A text file of Wii Remote reports, one a line: the engine time, the remote's index when the file
// holds several remotes, then the bytes in hex. Recorded input reports read back as a replay.
class WiimoteReportFile {
public:
    // Replaces the file; Ok() is false (logged) when it cannot be written.
    explicit WiimoteReportFile(const std::filesystem::path& path);
    bool Ok() const { return out_.good(); }
    void Write(double seconds, std::optional<int> index, std::span<const std::uint8_t> report);

private:
    std::ofstream out_;
};

}  // namespace quilby
