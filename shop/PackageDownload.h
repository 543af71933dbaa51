#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Task.h"

namespace quilby {

// A downloaded package put into place safely: the bytes go to a file beside the target, are read back
// through the bounded package reader, and only a readable package with a document replaces the target
// (by a rename, so a reader sees the old file or the new one). Anything else leaves the target as it was.
class PackageDownload {
public:
    static constexpr const char* kPartSuffix = ".download";

    enum class Outcome { Written, Replaced, Failed };

    // On a worker; the task finishes on the main thread.
    static engine::Task<Outcome> WriteOffMainThread(std::filesystem::path target,
                                                    std::shared_ptr<const std::string> bytes);
    static Outcome Write(const std::filesystem::path& target, const std::string& bytes);
    // Every entry inflates within the package bounds, and "animation.json" is among them.
    static bool IsReadablePackage(const std::filesystem::path& path);

private:
    static bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
};

}  // namespace quilby
