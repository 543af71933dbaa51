/*
 * Takes a package's bytes through three steps, write, check and rename, and removes the part file
 * when one of them fails. WriteOffMainThread runs the same steps on a worker. The part file's name
 * depends on the target alone, so two writes to one target must not run at once.
 */
#include "shop/PackageDownload.h"

#include <fstream>
#include <optional>
#include <system_error>
#include <utility>

#include "channels/ZipLimits.h"
#include "channels/ZipReader.h"
#include "engine/core/Log.h"
#include "engine/core/Worker.h"

namespace quilby {

namespace fs = std::filesystem;

engine::Task<PackageDownload::Outcome> PackageDownload::WriteOffMainThread(
    fs::path target, std::shared_ptr<const std::string> bytes) {
    // The lambda owns the path and a share of the bytes, so both last until the worker is done,
    // whatever the caller drops.
    return engine::Worker::Run(
        [target = std::move(target), bytes = std::move(bytes)] { return Write(target, *bytes); });
}

PackageDownload::Outcome PackageDownload::Write(const fs::path& target, const std::string& bytes) {
    fs::path part = target;
    // Added to the whole name, extension included: "a.zip" is written as "a.zip.download" in the
    // same folder.
    part += kPartSuffix;
    std::error_code error;
    if (!WriteFile(part, bytes)) {
        fs::remove(part, error);
        return Outcome::Failed;
    }
    if (!IsReadablePackage(part)) {
        engine::Log::Error("The downloaded package is not a readable animation package: " +
                           target.filename().string());
        fs::remove(part, error);
        return Outcome::Failed;
    }
    // Asked before the rename, after which the target exists in either case.
    const bool replaced = fs::exists(target, error);
    fs::rename(part, target, error);
    if (error) {
        // Logged before the removal, which overwrites the error.
        engine::Log::Error("The downloaded package could not be put in place: " + target.string() + ": " +
                           error.message());
        fs::remove(part, error);
        return Outcome::Failed;
    }
    return replaced ? Outcome::Replaced : Outcome::Written;
}

bool PackageDownload::IsReadablePackage(const fs::path& path) {
    std::optional<ZipReader> reader = ZipReader::Open(path, ZipLimits{});
    if (!reader || !reader->FindBySegment("animation.json")) return false;
    for (std::uint64_t index = 0; index < reader->EntryCount(); ++index) {
        // The inflated bytes are dropped; only whether the entry inflates counts.
        if (!reader->Inflate(index, [](std::string_view) { return true; })) return false;
    }
    return true;
}

bool PackageDownload::WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the state is tested, because buffered bytes may fail only when they are
    // flushed. A failed open or write still shows in the same test.
    out.close();
    if (!out) {
        engine::Log::Error("The downloaded package could not be written: " + path.string());
        return false;
    }
    return true;
}

}  // namespace quilby
