#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "channels/ZipLimits.h"

namespace quilby {

class ZipReader;

// Animation packages: zip archives whose entries are plain files at the top level. Every operation logs
// its failures and returns a result the caller can test; reading is bounded by ZipLimits and never writes
// outside the target folder.
class ZipPackage {
public:
    // Zips every regular file of folder, deflated at the fastest level, into destination. The archive is
    // written beside it first and renamed over it when complete, so a failure leaves the old package.
    static bool PackFolder(const std::filesystem::path& folder, const std::filesystem::path& destination);

    // Unpacks the whole package in one pass; when a target file cannot be made (one already there), the
    // package is unpacked again entry by entry, replacing what is there.
    static bool UnzipFile(const std::filesystem::path& zipPath, const std::filesystem::path& extractedPath,
                          const ZipLimits& limits = {});
    static bool FallbackUnzipAnimation(const std::filesystem::path& zipPath,
                                       const std::filesystem::path& extractedPath,
                                       const ZipLimits& limits = {});
    // Writes one entry into directory, replacing a file of its name. False when the entry's name would
    // leave the folder (nothing written) or it could not be written.
    static bool UnzipEntry(ZipReader& archive, std::uint64_t index, const std::filesystem::path& directory);

    // The bytes of the first entry whose last path segment is exactly name; none when the package has no
    // such entry or cannot be read.
    static std::optional<std::string> ReadEntry(const std::filesystem::path& zipPath, std::string_view name,
                                                const ZipLimits& limits = {});

    // A name that may become a file in the target folder: one plain segment, nothing that climbs out
    // (a whole "." or "..", absolute, backslash, drive colon).
    static bool IsSafeEntryName(std::string_view name);
};

}  // namespace quilby
