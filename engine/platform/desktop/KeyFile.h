#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The "[Group]" and "Key=Value" file form that desktop entries, icon theme indexes, mimeapps.list and
// toolkit settings share. Values are kept as written (escapes are the reader's business); comments and
// lines outside a group are skipped. The first group of a name and the first key of a name in it win.
class KeyFile {
public:
    using Group = std::map<std::string, std::string, std::less<>>;

    // Nothing, with why in error ("cannot be read", "is larger than ..."), when the file cannot be used.
    static std::optional<KeyFile> Read(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                       std::string& error);
    static KeyFile Parse(std::string_view text);

    const Group* Find(std::string_view group) const;
    // The value, or empty when the group or key is missing.
    std::string_view Value(std::string_view group, std::string_view key) const;

private:
    std::map<std::string, Group, std::less<>> groups_;
};

}  // namespace engine
