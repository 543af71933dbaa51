#include "settings/PackagePickers.h"

#include "engine/core/Log.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/ui/FileDialogs.h"

namespace quilby {
namespace {

std::vector<engine::FileFilter> PackageFilter(const char* name) {
    return {engine::FileFilter{name, {PackagePickers::kExtension}}};
}

}  // namespace

// A phone picks from its own storage; a desktop shows the in-app open dialog.
void PackagePickers::ChooseImport(const Answer& answer) {
    if (engine::Platform::IsPhone()) {
        const bool asked = engine::PhoneBridge::Current().PickFile(
            {kImportTitle, {"application/zip"}}, [answer](const std::optional<std::string>& path) {
                if (answer) answer(path ? std::optional<std::filesystem::path>(*path) : std::nullopt);
            });
        if (!asked && answer) answer(std::nullopt);
        return;
    }
    engine::FileDialogs::Open(kImportTitle, PackageFilter(kImportFilterName),
                              [answer](const std::optional<std::filesystem::path>& path) {
                                  if (answer) answer(path);
                              });
}

// The save dialog proposes the package's own file name. A phone has no export of a file yet.
void PackagePickers::ChooseExport(const std::string& proposedName, const Answer& answer) {
    if (engine::Platform::IsPhone()) {
        engine::Log::Warning(std::string("\"") + kExportTitle + "\" is not available on a phone yet");
        if (answer) answer(std::nullopt);
        return;
    }
    engine::FileDialogs::Save(kExportTitle, proposedName, PackageFilter(kExportFilterName),
                              [answer](const std::optional<std::filesystem::path>& path) {
                                  if (answer) answer(path);
                              });
}

}  // namespace quilby
