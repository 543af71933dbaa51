/*
 * Gathers default application ids by reading the candidate files from ListFiles in order of
 * preference and appending what each names. Files are read anew on every call, and those that
 * cannot be read are passed over. Ids may repeat and are not checked against installed
 * applications.
 */
#include "engine/platform/desktop/MimeDefaults.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/platform/desktop/KeyFile.h"
#include "engine/platform/desktop/XdgFolders.h"

namespace engine {
namespace {

constexpr std::uintmax_t kMaxListBytes = 1 << 20;

// Orders by folder first, then by name: with the desktop GNOME, a folder gives
// gnome-mimeapps.list, then mimeapps.list, before the next folder's turn.
std::vector<std::filesystem::path> ListFiles() {
    std::vector<std::string> names;
    for (std::string desktop : XdgFolders::CurrentDesktops()) {
        std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        names.push_back(desktop + "-mimeapps.list");
    }
    names.emplace_back("mimeapps.list");
    std::vector<std::filesystem::path> folders{XdgFolders::ConfigHome()};
    for (auto& config : XdgFolders::ConfigDirs()) folders.push_back(std::move(config));
    for (const auto& data : XdgFolders::DataFolders()) folders.push_back(data / "applications");
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders)
        for (const std::string& name : names) files.push_back(folder / name);
    return files;
}

}  // namespace

std::vector<std::string> MimeDefaults::For(std::string_view mimeType) {
    std::vector<std::string> ids;
    for (const auto& file : ListFiles()) {
        std::string error;
        auto list = KeyFile::Read(file, kMaxListBytes, error);
        if (!list) continue;
        std::string_view value = list->Value("Default Applications", mimeType);
        while (!value.empty()) {
            const auto end = value.find(';');
            // A closing ';' leaves an empty rest: "a.desktop;b.desktop;" gives two ids.
            if (std::string_view id = value.substr(0, end); !id.empty()) ids.emplace_back(id);
            if (end == std::string_view::npos) break;
            value = value.substr(end + 1);
        }
    }
    return ids;
}

}  // namespace engine
