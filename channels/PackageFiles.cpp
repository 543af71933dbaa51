/*
 * Finds animation packages on disk, reads their details and moves them. A file name becomes a path
 * in PackagePath; the two readers then check the file, open it as a zip, inflate one JSON entry
 * into memory and parse it. Whatever fails on that way comes back as an empty optional rather than
 * an exception from the file system or the parser. Nothing is cached, so each call sees the files
 * as they are then.
 */
#include "channels/PackageFiles.h"

#include <algorithm>
#include <system_error>

#include <nlohmann/json.hpp>

#include "animations/AnimationJson.h"
#include "animations/DateTime.h"
#include "channels/SaveManager.h"
#include "channels/ZipReader.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAnimationEntry = "animation.json";
constexpr const char* kOnlineInfoEntry = "onlineinfo.json";

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The bytes of one entry, found by name; none when the package or the entry is missing or broken.
std::optional<std::string> ReadPackageEntry(ZipReader& package, const char* entry) {
    const auto index = package.FindBySegment(entry);
    if (!index) return std::nullopt;
    std::string bytes;
    if (!package.Inflate(*index, [&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        }))
        return std::nullopt;
    // Returned only after the whole entry is inflated; a failure part way drops the bytes gathered
    // so far.
    return bytes;
}

// A string comes back without quotes, a missing or null member as empty text, and another value as
// its JSON text, so the number 12 gives "12".
std::string JsonText(const nlohmann::json& document, const char* member) {
    const auto found = document.find(member);
    if (found == document.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

// Across file systems the bytes are written beside the destination and renamed over it, so that a
// failure still leaves the old file whole.
bool CopyOver(const fs::path& from, const fs::path& to) {
    const auto bytes = engine::ReadWholeFile(from);
    if (!bytes || !engine::AtomicFile::Write(to, *bytes)) {
        engine::Log::Error("Could not copy " + from.string() + " to " + to.string());
        return false;
    }
    // The source goes only after the destination is fully written. If it cannot be removed, the
    // move still counts as done and the package is then in both places.
    std::error_code error;
    fs::remove(from, error);
    if (error) engine::Log::Warning("Could not remove " + from.string() + ": " + error.message());
    return true;
}

}  // namespace

std::string PackageFiles::WithoutTempPrefixes(std::string name) {
    // Searches from the start each time, because an erase can join its two sides into a new
    // prefix: were the prefix "t_", "tt__x" would become "t_x" and then "x".
    for (auto at = name.find(kTempPrefix); at != std::string::npos; at = name.find(kTempPrefix))
        name.erase(at, std::char_traits<char>::length(kTempPrefix));
    return name;
}

std::string PackageFiles::KindPrefix(CHANNELTYPE type) {
    return type == CHANNELTYPE::ICON ? "icon_" : "banner_";
}

fs::path PackageFiles::PackagePath(const std::string& fileName) {
    // Only a prefix at the very start marks a temporary package. It is tested first, so
    // GetFolderForPackage is not asked about such names.
    if (StartsWith(fileName, kTempPrefix)) return SaveManager::TEMP_ANIMATIONS / fileName;
    return SaveManager::GetFolderForPackage(fileName) / fileName;
}

bool PackageFiles::FileExists(const fs::path& path) {
    // With an error code a missing or unreadable path gives false instead of throwing; so does a
    // folder.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::vector<std::string> PackageFiles::PackagesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A failed step ends the loop through error, and the names found before it are still returned.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == kPackageExtension && FileExists(it->path()))
            names.push_back(it->path().filename().string());
    }
    if (error)
        engine::Log::Warning("Could not list the packages in " + folder.string() + ": " + error.message());
    // Directory order is unspecified; sorting by bytes makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<AnimationBasicInfo> PackageFiles::ReadBasicInfo(const std::string& fileName) {
    const fs::path path = PackagePath(fileName);
    if (!FileExists(path)) return std::nullopt;
    auto package = ZipReader::Open(path, ZipLimits{});
    if (!package) return std::nullopt;
    const auto text = ReadPackageEntry(*package, kAnimationEntry);
    if (!text) return std::nullopt;
    const auto document = nlohmann::json::parse(*text, nullptr, false);
    // With exceptions off, broken JSON parses to a discarded value, which is no object either, so
    // one test covers both cases.
    if (!document.is_object()) {
        engine::Log::Error("The animation package " + path.string() + " holds a broken " + kAnimationEntry);
        return std::nullopt;
    }
    AnimationBasicInfo info;
    info.animationName = JsonText(document, "name");
    info.animationFileName = fileName;
    // A missing or unreadable date leaves the field as AnimationBasicInfo sets it; the package is
    // still accepted.
    if (auto edited = ParseDateTime(JsonText(document, "lastEdited"))) info.animationLastEdited = *edited;
    // Being there is enough: the entry is not inflated here, so ReadOnlineInfo can still return
    // nothing for it.
    info.isOnline = package->FindBySegment(kOnlineInfoEntry).has_value();
    return info;
}

std::optional<OnlineInfo> PackageFiles::ReadOnlineInfo(const std::string& fileName) {
    const fs::path path = PackagePath(fileName);
    if (!FileExists(path)) return std::nullopt;
    auto package = ZipReader::Open(path, ZipLimits{});
    const auto text = package ? ReadPackageEntry(*package, kOnlineInfoEntry) : std::nullopt;
    return text ? DeserializeOnlineInfo(*text) : std::nullopt;
}

bool PackageFiles::MovePackage(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return true;
    // A rename cannot cross file systems, so only this error leads to a copy; others are logged
    // and reported as false.
    if (error == std::errc::cross_device_link) return CopyOver(from, to);
    engine::Log::Error("Could not move " + from.string() + " to " + to.string() + ": " + error.message());
    return false;
}

}  // namespace quilby
