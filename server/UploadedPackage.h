#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "animations/ChannelType.h"
#include "animations/OnlineInfo.h"

namespace quilby::service {

// An uploaded animation package, checked with the launcher's own reader: the zip within its bounds and
// of plain top-level entries, an "animation.json" of the expected kind that parses, and every media file
// its layers name present. What the search filters need is read from its layers.
class UploadedPackage {
public:
    static constexpr std::uint64_t kMaxPackageBytes = 8'000'000;
    static constexpr const char* kOnlineInfoEntry = "onlineinfo.json";

    // None, with the reason in error, for a package the service refuses.
    static std::optional<UploadedPackage> Check(const std::filesystem::path& zipPath, CHANNELTYPE expected,
                                                std::string& error);

    // Writes a package as it is served: every entry of source but its "onlineinfo.json", plus the one the
    // service writes. Written beside destination and renamed over it, so a failure keeps the old one.
    static bool WriteServedCopy(const std::filesystem::path& source, const std::filesystem::path& destination,
                                const OnlineInfo& info);

    // No GIF or video layer.
    bool isStatic = true;
    bool hasVideo = false;
};

}  // namespace quilby::service
