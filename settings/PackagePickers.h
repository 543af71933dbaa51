#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quilby {

// The pickers of the settings' import and export: each asks the user for one path and answers once,
// with none when nothing was chosen. Import wants one package ("zip"); export proposes the package's own
// file name and wants where to put it.
class PackagePickers {
public:
    static constexpr const char* kImportTitle = "Choose a Channel Animation to import it!";
    static constexpr const char* kImportFilterName = "Channel Animation files";
    static constexpr const char* kExportTitle = "Save Channel Animation";
    static constexpr const char* kExportFilterName = "Channel Animation";
    static constexpr const char* kExtension = "zip";

    using Answer = std::function<void(const std::optional<std::filesystem::path>& chosen)>;

    static void ChooseImport(const Answer& answer);
    static void ChooseExport(const std::string& proposedName, const Answer& answer);
};

}  // namespace quilby
