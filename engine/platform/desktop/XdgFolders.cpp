/*
 * Answers questions about folders, desktop names and programs by reading environment variables
 * afresh on every call, with no state kept between calls. Single folders go through AbsoluteOr and
 * folder lists through AbsoluteList, which both turn away relative paths. FindProgram walks PATH
 * with the same Split as the lists and tests each candidate on disk.
 */
#include "engine/platform/desktop/XdgFolders.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace engine {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Empty parts are dropped: "a::b" gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (true) {
        const auto end = text.find(separator);
        if (std::string_view part = text.substr(0, end); !part.empty()) parts.emplace_back(part);
        if (end == std::string_view::npos) return parts;
        text = text.substr(end + 1);
    }
}

std::filesystem::path Home() {
    return Variable("HOME");
}

std::filesystem::path AbsoluteOr(const char* variable, const std::filesystem::path& fallback) {
    std::filesystem::path value = Variable(variable);
    // An unset or empty variable makes an empty path, which is not absolute, so this one test
    // covers it along with relative values.
    return value.is_absolute() ? value : fallback;
}

std::vector<std::filesystem::path> AbsoluteList(const char* variable, std::string_view fallback) {
    std::vector<std::filesystem::path> folders;
    std::string value = Variable(variable);
    // The fallback replaces only an unset or empty variable; a list holding nothing but relative
    // paths yields no folders.
    for (const std::string& part : Split(value.empty() ? fallback : value, ':'))
        if (std::filesystem::path(part).is_absolute()) folders.emplace_back(part);
    return folders;
}

}  // namespace

std::filesystem::path XdgFolders::DataHome() {
    return AbsoluteOr("XDG_DATA_HOME", Home() / ".local/share");
}

std::vector<std::filesystem::path> XdgFolders::DataFolders() {
    std::vector<std::filesystem::path> folders{DataHome()};
    for (auto& folder : AbsoluteList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        folders.push_back(std::move(folder));
    return folders;
}

std::filesystem::path XdgFolders::ConfigHome() {
    return AbsoluteOr("XDG_CONFIG_HOME", Home() / ".config");
}

std::vector<std::filesystem::path> XdgFolders::ConfigDirs() {
    return AbsoluteList("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::vector<std::string> XdgFolders::CurrentDesktops() {
    return Split(Variable("XDG_CURRENT_DESKTOP"), ':');
}

std::filesystem::path XdgFolders::FindProgram(const std::string& program) {
    if (program.empty()) return {};
    // Folders can carry execute permission too, hence the regular file test; the error code keeps
    // that test from throwing.
    auto isExecutable = [](const std::filesystem::path& file) {
        std::error_code failed;
        return std::filesystem::is_regular_file(file, failed) && access(file.c_str(), X_OK) == 0;
    };
    if (program.find('/') != std::string::npos) return isExecutable(program) ? program : "";
    // Split drops empty PATH entries, so they do not stand for the working folder here.
    for (const std::string& folder : Split(Variable("PATH"), ':')) {
        std::filesystem::path file = std::filesystem::path(folder) / program;
        if (isExecutable(file)) return file;
    }
    return {};
}

}  // namespace engine
