/*
 * Resolves icon names in two stages. The constructor fixes the base folders and then, through
 * AddTheme's recursion, a flat list of themes in search order; Find walks that list, FindInTheme
 * ranks a theme's directories by size distance, and FindInFolder tests names against the listings
 * FilesIn keeps. Those listings are filled during const calls, so calls on one object must not
 * overlap between threads, and files added to a folder after it was listed stay unseen by that
 * object.
 */
#include "engine/platform/desktop/IconTheme.h"

#include <charconv>
#include <cstdlib>

#include "engine/platform/desktop/KeyFile.h"
#include "engine/platform/desktop/XdgFolders.h"

namespace engine {
namespace {

constexpr std::uintmax_t kMaxIndexBytes = 1 << 20;
constexpr int kMaxInheritDepth = 8;
constexpr const char* kPixmaps = "/usr/share/pixmaps";
// The kinds of file an icon is drawn from, in the order icon themes prefer them.
constexpr std::string_view kExtensions[] = {".png", ".svg"};

// Accepts only text that is a whole number in int range: "48" gives 48, while "48px", " 48" and an
// empty value give the fallback.
int Number(std::string_view text, int fallback) {
    int value = fallback;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// Drops empty parts, so "a,,b," gives a and b, and AddTheme may read a part's first character.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const auto end = text.find(',');
        if (std::string_view part = text.substr(0, end); !part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        text = text.substr(end + 1);
    }
    return parts;
}

// The value is copied because the view points into keys, which ends with this call.
std::string SettingOf(const std::filesystem::path& file, std::string_view group, std::string_view key) {
    std::string error;
    auto keys = KeyFile::Read(file, kMaxIndexBytes, error);
    return keys ? std::string(keys->Value(group, key)) : std::string();
}

}  // namespace

// Zero means the directory suits the wanted size. With size 48 and threshold 2, wanted sizes 46 to
// 50 give 0 and 64 gives 64 - 48 - 2 = 14; a Fixed 48 gives 16 for the same 64.
int IconTheme::Directory::DistanceTo(int wanted) const {
    switch (type) {
        case SizeType::Fixed:
            return std::abs(size - wanted);
        case SizeType::Scalable:
            if (wanted < minSize) return minSize - wanted;
            return wanted > maxSize ? wanted - maxSize : 0;
        case SizeType::Threshold:
            if (wanted < size - threshold) return size - threshold - wanted;
            return wanted > size + threshold ? wanted - size - threshold : 0;
    }
    return 0;
}

IconTheme::IconTheme(const std::string& themeName) {
    if (const char* home = std::getenv("HOME"); home && *home)
        baseFolders_.push_back(std::filesystem::path(home) / ".icons");
    for (const auto& data : XdgFolders::DataFolders()) baseFolders_.push_back(data / "icons");
    std::unordered_set<std::string> seen;
    AddTheme(themeName, seen, 0);
    AddTheme(kFallbackTheme, seen, 0);
}

void IconTheme::AddTheme(const std::string& name, std::unordered_set<std::string>& seen, int depth) {
    // A theme name is one folder name; anything else could walk out of the icon folders.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return;
    // The seen names end cycles such as A inheriting B inheriting A. Depth is tested first, so a
    // name refused for depth stays unmarked and a shorter path can still add it.
    if (depth > kMaxInheritDepth || !seen.insert(name).second) return;
    for (const auto& base : baseFolders_) {
        std::string error;
        auto index = KeyFile::Read(base / name / "index.theme", kMaxIndexBytes, error);
        // The first base folder with a readable index defines the theme; the others still supply
        // files in FindInTheme.
        if (!index) continue;
        Theme theme{name, {}};
        for (const std::string& relative : SplitCommas(index->Value("Icon Theme", "Directories"))) {
            const KeyFile::Group* group = index->Find(relative);
            // An absolute right side would replace the base folder when the paths are joined, and
            // ".." could climb out of it.
            if (!group || relative.find("..") != std::string::npos || relative.front() == '/') continue;
            auto value = [&](std::string_view key) { return index->Value(relative, key); };
            Directory directory{relative, Number(value("Size"), 0)};
            directory.minSize = Number(value("MinSize"), directory.size);
            directory.maxSize = Number(value("MaxSize"), directory.size);
            directory.threshold = Number(value("Threshold"), 2);
            if (value("Type") == "Fixed") directory.type = SizeType::Fixed;
            if (value("Type") == "Scalable") directory.type = SizeType::Scalable;
            if (directory.size > 0) theme.directories.push_back(std::move(directory));
        }
        // Added before its parents, so the search goes depth first: A with parents B and C, where
        // B has D, gives A, B, D, C.
        themes_.push_back(std::move(theme));
        for (const std::string& parent : SplitCommas(index->Value("Icon Theme", "Inherits")))
            AddTheme(parent, seen, depth + 1);
        return;
    }
}

std::filesystem::path IconTheme::Find(std::string_view icon, int size) const {
    if (icon.empty()) return {};
    std::filesystem::path asPath(icon);
    if (asPath.is_absolute()) {
        std::error_code failed;
        return std::filesystem::is_regular_file(asPath, failed) ? asPath : std::filesystem::path();
    }
    if (icon.find('/') != std::string_view::npos) return {};
    // Old entries name the file ("app.png"); the name is what the themes hold.
    for (std::string_view extension : {".png", ".svg", ".xpm"})
        if (icon.size() > extension.size() && icon.ends_with(extension)) icon.remove_suffix(extension.size());
    // A match in an earlier theme wins even if a later theme has a nearer size.
    for (const Theme& theme : themes_)
        if (auto file = FindInTheme(theme, icon, size); !file.empty()) return file;
    return FindInFolder(kPixmaps, icon);
}

std::filesystem::path IconTheme::FindInTheme(const Theme& theme, std::string_view icon, int size) const {
    std::filesystem::path best;
    int bestDistance = 0;
    for (const Directory& directory : theme.directories) {
        const int distance = directory.DistanceTo(size);
        // Ties keep the earlier directory: for 48, Fixed 32 and Fixed 64 are both 16 away, so 64
        // is skipped without being listed once 32 has the icon.
        if (!best.empty() && distance >= bestDistance) continue;
        for (const auto& base : baseFolders_) {
            if (auto file = FindInFolder(base / theme.name / directory.relative, icon); !file.empty()) {
                best = std::move(file);
                bestDistance = distance;
                break;
            }
        }
        if (!best.empty() && bestDistance == 0) break;
    }
    return best;
}

std::filesystem::path IconTheme::FindInFolder(const std::filesystem::path& folder,
                                              std::string_view icon) const {
    const auto& files = FilesIn(folder);
    for (std::string_view extension : kExtensions) {
        std::string name = std::string(icon) + std::string(extension);
        if (files.contains(name)) return folder / name;
    }
    return {};
}

// A folder that is missing or cannot be opened keeps an empty set, so it is tried once.
const std::unordered_set<std::string>& IconTheme::FilesIn(const std::filesystem::path& folder) const {
    auto [place, added] = listings_.try_emplace(folder.string());
    if (!added) return place->second;
    std::error_code failed;
    for (std::filesystem::directory_iterator walk(folder, failed), end; !failed && walk != end;
         walk.increment(failed))
        place->second.insert(walk->path().filename().string());
    return place->second;
}

std::string IconTheme::CurrentThemeName() {
    const std::filesystem::path config = XdgFolders::ConfigHome();
    std::string name = SettingOf(config / "gtk-3.0/settings.ini", "Settings", "gtk-icon-theme-name");
    if (name.empty()) name = SettingOf(config / "kdeglobals", "Icons", "Theme");
    // GTK allows the name in quotes.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return name.empty() ? kFallbackTheme : name;
}

}  // namespace engine
