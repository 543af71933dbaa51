#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "animations/OnlineInfo.h"

namespace quilby {

// The animation packages on disk, known by their file names: where one lies, the packages of a folder,
// the summary and the online identity read from a package alone, and moving a package into place.
class PackageFiles {
public:
    static constexpr const char* kTempPrefix = "temp_";
    static constexpr const char* kPackageExtension = ".zip";

    // The name with every "temp_" removed, as previews are compared.
    static std::string WithoutTempPrefixes(std::string name);
    static std::string KindPrefix(CHANNELTYPE type);
    // Where a package of that name lies: a "temp_" one among the downloads, any other in its kind's folder.
    static std::filesystem::path PackagePath(const std::string& fileName);
    static bool FileExists(const std::filesystem::path& path);
    // The package file names of a folder, sorted so that every listing gives the same order.
    static std::vector<std::string> PackagesIn(const std::filesystem::path& folder);
    // From the package's "animation.json" alone; none for a missing or broken package.
    static std::optional<AnimationBasicInfo> ReadBasicInfo(const std::string& fileName);
    // The package's "onlineinfo.json"; none when the package or the entry is missing or broken.
    static std::optional<OnlineInfo> ReadOnlineInfo(const std::string& fileName);
    // A rename replaces the destination in one step: there is no moment without a package in place.
    static bool MovePackage(const std::filesystem::path& from, const std::filesystem::path& to);
};

}  // namespace quilby
