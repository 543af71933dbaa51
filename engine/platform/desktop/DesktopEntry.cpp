/*
 * Turns the text of a desktop entry into a DesktopEntry and picks its name for a locale. Read()
 * and Parse() differ only in where the text comes from; both end in FromKeys(), which passes each
 * pair of the group to SetKey(). Text and list values are unescaped there, once, so users of the
 * struct must not do it again. Missing keys are no error here: an entry without Type, Name or Exec
 * is still returned, and the caller has to judge it.
 */
#include "engine/platform/desktop/DesktopEntry.h"

#include <algorithm>

#include "engine/platform/desktop/KeyFile.h"

namespace engine {
namespace {

// The string escapes of freedesktop desktop entries; an unknown escape keeps its backslash, so that
// the Exec line's own quoting rules still see it.
std::string Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                out += value.substr(i, 2);
                break;
        }
        // Steps over the second character of the pair, so that it cannot begin another escape: the
        // three characters \\s become a backslash and an s, not a backslash and a space.
        ++i;
    }
    return out;
}

// A list value: items separated by ';' (an escaped "\;" stays in its item), the last ';' optional.
std::vector<std::string> SplitList(std::string_view value) {
    std::vector<std::string> items;
    std::string item;
    for (size_t i = 0; i < value.size(); ++i) {
        // Has to be tested before the plain separator. The value a\;b;c; gives the two items "a;b"
        // and "c".
        if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == ';') {
            item += ';';
            ++i;
        } else if (value[i] == ';') {
            // Empty items are dropped, so doubled separators add nothing to the list.
            if (!item.empty()) items.push_back(Unescape(item));
            item.clear();
        } else {
            item += value[i];
        }
    }
    if (!item.empty()) items.push_back(Unescape(item));
    return items;
}

// Only the exact lower-case word counts; "True" and "1" are read as false.
bool IsTrue(std::string_view value) {
    return value == "true";
}

void SetKey(DesktopEntry& entry, std::string_view key, std::string_view value) {
    if (key.starts_with("Name[") && key.ends_with(']')) {
        // Cuts off the five characters of "Name[" and the closing bracket: Name[pt_BR] has 11
        // characters, so 5 are taken from position 5, giving pt_BR. The shortest key that passes
        // both tests is Name[], so the length cannot fall below zero.
        entry.localisedNames[std::string(key.substr(5, key.size() - 6))] = Unescape(value);
    } else if (key == "Type") {
        entry.type = Unescape(value);
    } else if (key == "Name") {
        entry.name = Unescape(value);
    } else if (key == "Exec") {
        entry.exec = Unescape(value);
    } else if (key == "TryExec") {
        entry.tryExec = Unescape(value);
    } else if (key == "Path") {
        entry.path = Unescape(value);
    } else if (key == "Icon") {
        entry.icon = Unescape(value);
    } else if (key == "Terminal") {
        entry.terminal = IsTrue(value);
    } else if (key == "NoDisplay") {
        entry.noDisplay = IsTrue(value);
    } else if (key == "Hidden") {
        entry.hidden = IsTrue(value);
    } else if (key == "OnlyShowIn") {
        entry.onlyShowIn = SplitList(value);
    } else if (key == "NotShowIn") {
        entry.notShowIn = SplitList(value);
    } else if (key == "Categories") {
        entry.categories = SplitList(value);
    } else if (key == "MimeType") {
        entry.mimeTypes = SplitList(value);
    }
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::Read(const std::filesystem::path& file, std::string& error) {
    auto keys = KeyFile::Read(file, kMaxFileBytes, error);
    if (!keys) return std::nullopt;
    return FromKeys(*keys, error);
}

std::optional<DesktopEntry> DesktopEntry::Parse(std::string_view text, std::string& error) {
    return FromKeys(KeyFile::Parse(text), error);
}

std::optional<DesktopEntry> DesktopEntry::FromKeys(const KeyFile& keys, std::string& error) {
    const KeyFile::Group* group = keys.Find("Desktop Entry");
    if (!group) {
        error = "has no [Desktop Entry] group";
        return std::nullopt;
    }
    DesktopEntry entry;
    for (const auto& [key, value] : *group) SetKey(entry, key, value);
    return entry;
}

const std::string& DesktopEntry::LocalisedName(std::string_view locale) const {
    // The encoding is cut off first, so pt_BR.UTF-8 is handled as pt_BR. For sr_RS@latin the parts
    // are the modifier @latin, which keeps its @, and the language sr, and the keys tried are
    // sr_RS@latin, sr_RS, sr@latin and sr.
    const std::string_view beforeDot = locale.substr(0, locale.find('.'));
    const auto at = beforeDot.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : beforeDot.substr(at);
    const std::string_view langCountry = beforeDot.substr(0, at);
    const std::string_view lang = langCountry.substr(0, langCountry.find_first_of("_-"));
    std::string country(langCountry);
    // The keys in the files use an underscore, so a locale given as pt-BR has to become pt_BR to
    // match.
    std::replace(country.begin(), country.end(), '-', '_');
    // Goes from the most to the least exact key. Without a country or modifier some keys are
    // equal, which only repeats a failed lookup.
    for (const std::string& key : {country + std::string(modifier), country,
                                   std::string(lang) + std::string(modifier), std::string(lang)}) {
        // An empty locale gives empty keys; skipping them leads to the plain name, even if the
        // file had a Name[] key.
        if (key.empty()) continue;
        if (auto found = localisedNames.find(key); found != localisedNames.end()) return found->second;
    }
    return name;
}

// Compares whole names with regard to case.
bool DesktopEntry::HasCategory(std::string_view category) const {
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

}  // namespace engine
