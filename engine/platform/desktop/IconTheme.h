#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

// Finds icon files by name as the freedesktop icon theme rules give: in the theme given, the
// themes it inherits, then "hicolor", then /usr/share/pixmaps; within a theme the PNG or SVG file whose
// folder's size is nearest the size asked for. Icon folders are $HOME/.icons, then "icons" under
// $XDG_DATA_HOME and every folder of $XDG_DATA_DIRS. Each folder's file names are listed once, when first
// needed, so that finding hundreds of icons stays quick.
class IconTheme {
public:
    static constexpr const char* kFallbackTheme = "hicolor";

    explicit IconTheme(const std::string& themeName);

    // The icon's file: the name itself when it is an absolute path to a file, else the best file found;
    // empty when there is none.
    std::filesystem::path Find(std::string_view icon, int size) const;

    // The user's icon theme as the toolkits store it (GTK 3's settings.ini, then KDE's kdeglobals under
    // $XDG_CONFIG_HOME); the fallback theme when neither names one.
    static std::string CurrentThemeName();

private:
    enum class SizeType { Fixed, Scalable, Threshold };
    struct Directory {
        std::string relative;
        int size = 0;
        int minSize = 0;
        int maxSize = 0;
        int threshold = 2;
        SizeType type = SizeType::Threshold;
        int DistanceTo(int wanted) const;
    };
    struct Theme {
        std::string name;
        std::vector<Directory> directories;
    };

    void AddTheme(const std::string& name, std::unordered_set<std::string>& seen, int depth);
    std::filesystem::path FindInTheme(const Theme& theme, std::string_view icon, int size) const;
    std::filesystem::path FindInFolder(const std::filesystem::path& folder, std::string_view icon) const;
    const std::unordered_set<std::string>& FilesIn(const std::filesystem::path& folder) const;

    std::vector<std::filesystem::path> baseFolders_;
    std::vector<Theme> themes_;
    mutable std::unordered_map<std::string, std::unordered_set<std::string>> listings_;
};

}  // namespace engine
