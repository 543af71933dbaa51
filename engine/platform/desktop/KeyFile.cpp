/*
 * Loads a file whole and sorts its lines into groups in one pass. Read enforces the size limit and
 * hands the text to Parse, which keeps a pointer to the group now being filled; Find and Value
 * then only look up. What they return points into the KeyFile, so it must outlive the result.
 */
#include "engine/platform/desktop/KeyFile.h"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Dropping '\r' lets files with CRLF line ends parse like the rest.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<KeyFile> KeyFile::Read(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                     std::string& error) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(file, failed);
    if (failed) {
        error = "cannot be read (" + failed.message() + ")";
        return std::nullopt;
    }
    if (size > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // Streaming an empty buffer would set the fail bit, so an empty file skips that test and gives
    // a KeyFile with no groups.
    if (!in || (size > 0 && !(text << in.rdbuf()))) {
        error = "cannot be read";
        return std::nullopt;
    }
    return Parse(text.str());
}

KeyFile KeyFile::Parse(std::string_view text) {
    KeyFile file;
    Group* group = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            auto [place, added] = file.groups_.try_emplace(std::string(line.substr(1, line.size() - 2)));
            // A repeated group name sets null, so the lines under it are skipped. The pointer
            // stays valid because map elements do not move.
            group = added ? &place->second : nullptr;
            continue;
        }
        const auto equals = line.find('=');
        if (!group || equals == std::string_view::npos) continue;
        // Only the first '=' splits: "Exec=env A=b" gives the key Exec and the value "env A=b".
        group->try_emplace(std::string(Trim(line.substr(0, equals))), Trim(line.substr(equals + 1)));
    }
    return file;
}

const KeyFile::Group* KeyFile::Find(std::string_view group) const {
    auto found = groups_.find(group);
    return found == groups_.end() ? nullptr : &found->second;
}

std::string_view KeyFile::Value(std::string_view group, std::string_view key) const {
    const Group* values = Find(group);
    if (!values) return {};
    auto found = values->find(key);
    return found == values->end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace engine
