#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class KeyFile;

// The keys of one freedesktop desktop entry's "[Desktop Entry]" group that the launcher uses, with the
// string escapes (\s \n \t \r \\) undone; other groups and keys are ignored. Entries come from whatever
// is installed on the machine, so reading is bounded and never trusts the file.
struct DesktopEntry {
    static constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

    std::string type;
    std::string name;
    // Name[xx], Name[xx_YY] and so on, by the locale in brackets.
    std::map<std::string, std::string, std::less<>> localisedNames;
    std::string exec;
    std::string tryExec;
    std::string path;
    std::string icon;
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;
    std::vector<std::string> onlyShowIn;
    std::vector<std::string> notShowIn;
    std::vector<std::string> categories;
    std::vector<std::string> mimeTypes;

    // Nothing, with the reason in error, when the file cannot be read, is too large or has no
    // "[Desktop Entry]" group.
    static std::optional<DesktopEntry> Read(const std::filesystem::path& file, std::string& error);
    static std::optional<DesktopEntry> Parse(std::string_view text, std::string& error);

    // The name for a locale ("es", "pt_BR", "sr_RS@latin"), matched as the freedesktop desktop entry rules
    // give: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the plain Name.
    const std::string& LocalisedName(std::string_view locale) const;
    bool HasCategory(std::string_view category) const;

private:
    static std::optional<DesktopEntry> FromKeys(const KeyFile& keys, std::string& error);
};

}  // namespace engine
