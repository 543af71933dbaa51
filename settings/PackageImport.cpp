/*
 * Brings a package file from outside into the launcher's own folders and loads it. Import looks
 * for a package of the same name, runs Check on the file, has SaveManager copy it, and finally
 * loads the copy as the last test. Check returns the reason for refusing, or nothing when the file
 * passes; Import logs that reason.
 */
#include "settings/PackageImport.h"

#include <system_error>

#include "animations/ChannelAnimation.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "channels/ZipPackage.h"
#include "channels/ZipReader.h"
#include "engine/core/Log.h"

namespace quilby {
namespace fs = std::filesystem;

namespace {

constexpr const char* kDocumentEntry = "animation.json";

// Stops at the first entry that fails. The callback throws the inflated bytes away, as the pass is
// there just for the errors and the count.
std::optional<std::string> CheckEntries(ZipReader& archive) {
    for (std::uint64_t index = 0; index < archive.EntryCount(); ++index) {
        const std::string name = archive.EntryName(index);
        if (!ZipPackage::IsSafeEntryName(name)) return "the entry \"" + name + "\" would leave its folder";
        // Inflating every entry counts its real bytes against the package's bound.
        if (!archive.Inflate(index, [](std::string_view) { return true; }))
            return "the entry \"" + name + "\" is damaged or the package is too large";
    }
    if (!archive.FindBySegment(kDocumentEntry)) return std::string("it has no ") + kDocumentEntry;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PackageImport::Check(const fs::path& path) {
    const std::string name = path.filename().string();
    if (!ZipPackage::IsSafeEntryName(name) || path.extension() != PackageFiles::kPackageExtension)
        return "its name is not a package's";
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return "it is not a file";
    // A first bound on the packed file, taken before the archive is opened; a small file can still
    // unpack to too much, which CheckEntries finds out.
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > ZipLimits::kMaxUnpackedBytes) return "it is larger than a package may be";
    std::optional<ZipReader> archive = ZipReader::Open(path, ZipLimits{});
    if (!archive) return "it is no zip archive a package can be";
    return CheckEntries(*archive);
}

PackageImport::Result PackageImport::Import(const fs::path& path) {
    const std::string name = path.filename().string();
    // Goes by the name alone and before Check, so a file whose name is taken gives AlreadyThere
    // whatever it contains. An empty name falls through to Check.
    if (!name.empty() && PackageFiles::FileExists(SaveManager::GetFolderForPackage(name) / name)) {
        engine::Log::Info("An animation package named " + name + " is already there; nothing was copied");
        return Result::AlreadyThere;
    }
    if (const std::optional<std::string> reason = Check(path)) {
        engine::Log::Error("Refused to import " + path.string() + ": " + *reason);
        return Result::Refused;
    }
    if (!SaveManager::ImportChannelAnimation(path)) return Result::Refused;
    // Check does not parse animation.json, so a bad document first shows here. The file is then
    // already copied and has to be deleted, or a refused package would stay in the folder and
    // block its name for the next try.
    if (!SaveManager::LoadChannelAnimation(name, false)) {
        engine::Log::Error("Refused to import " + path.string() + ": its animation cannot be loaded");
        SaveManager::DeleteChannelAnimationFile(name);
        return Result::Refused;
    }
    return Result::Imported;
}

}  // namespace quilby
