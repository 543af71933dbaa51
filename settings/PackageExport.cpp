/*
 * Copies an animation's package file into the folder of the chosen path. Export settles the source
 * and target, then either finishes at once, copies, or asks before replacing. CopyPackage reports
 * its own failures, so its callers merely leave out done.
 */
#include "settings/PackageExport.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "channels/SaveManager.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "launcher/PopupController.h"

namespace quilby {
namespace fs = std::filesystem;

namespace {

bool CopyPackage(const fs::path& from, const fs::path& to) {
    const auto bytes = engine::ReadWholeFile(from);
    if (bytes && engine::AtomicFile::Write(to, *bytes)) return true;
    engine::Log::Error("Could not export the animation package " + from.string() + " to " + to.string());
    PopupController::ShowPopup("popup.genericerror");
    return false;
}

// An error counts as different files, which covers a target that does not exist yet.
bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

}  // namespace

void PackageExport::Export(const ChannelAnimation& animation, const std::string& chosenPath,
                           const std::function<void()>& done) {
    const fs::path source = SaveManager::GetZipPath(animation);
    fs::path folder = fs::path(chosenPath).parent_path();
    // A bare "a.zip" has an empty parent path, which stands for the current folder.
    if (folder.empty()) folder = ".";
    const fs::path target = folder / animation.GetImportedFileName();
    std::error_code error;
    if (!fs::is_regular_file(source, error)) {
        engine::Log::Error("Could not export: the animation package " + source.string() + " is missing");
        PopupController::ShowPopup("popup.genericerror");
        return;
    }
    // Tested before the question about replacing, or the user would be asked to overwrite the
    // package with itself.
    if (SameFile(source, target)) {
        done();
        return;
    }
    if (!fs::exists(target, error)) {
        if (CopyPackage(source, target)) done();
        return;
    }
    // The answer comes after Export has returned, so the paths and done are captured by value.
    PopupController::ShowPopup(kReplacePopup, {.replacements = {target.filename().string()},
                                               .onYes =
                                                   [source, target, done] {
                                                       if (CopyPackage(source, target)) done();
                                                   },
                                               .onNo = [] { PopupController::ClosePopup(); }});
}

}  // namespace quilby
