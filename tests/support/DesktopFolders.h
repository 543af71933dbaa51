#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

// A desktop's folders written by the test: a data home and two data folders for desktop entries and
// icon themes, a config home for mimeapps.list and the toolkit's icon theme, and a home of its own. The
// XDG variables, HOME and XDG_CURRENT_DESKTOP point at them while this lives, and are put back after.
class DesktopFolders {
public:
    DesktopFolders() {
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "HOME", "XDG_CURRENT_DESKTOP", "PATH"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
        }
        for (const auto& folder : {DataHome(), DataDir(0), DataDir(1), ConfigHome(), Home()})
            std::filesystem::create_directories(folder);
        setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
        setenv("XDG_DATA_DIRS", (DataDir(0).string() + ":" + DataDir(1).string()).c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (root_ / "config-dirs").c_str(), 1);
        setenv("HOME", Home().c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    }
    ~DesktopFolders() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    DesktopFolders(const DesktopFolders&) = delete;
    DesktopFolders& operator=(const DesktopFolders&) = delete;

    std::filesystem::path Root() const { return root_.Path(); }
    std::filesystem::path DataHome() const { return root_ / "data-home"; }
    std::filesystem::path DataDir(int index) const { return root_ / ("data-" + std::to_string(index)); }
    std::filesystem::path ConfigHome() const { return root_ / "config"; }
    std::filesystem::path Home() const { return root_ / "home"; }
    // The environment of a child run with these folders ("NAME=value ..."), for RunQuilbyCollected.
    std::string Environment() const {
        std::string line;
        for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                 "HOME", "XDG_CURRENT_DESKTOP"})
            line += std::string(name) + "='" + std::getenv(name) + "' ";
        return line;
    }

    // Writes a file (and its folders) under the folder, and gives its path.
    static std::filesystem::path Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // A desktop entry of an application under the folder's applications/.
    static std::filesystem::path WriteEntry(const std::filesystem::path& dataFolder,
                                            const std::string& relative, const std::string& keys) {
        return Write(dataFolder / "applications" / relative,
                     "[Desktop Entry]\nType=Application\n" + keys + (keys.ends_with('\n') ? "" : "\n"));
    }
    // An executable shell script that writes each of its arguments, one a line, to out.
    static std::filesystem::path WriteArgumentWriter(const std::filesystem::path& script,
                                                     const std::filesystem::path& out) {
        Write(script, "#!/bin/sh\npwd > '" + out.string() +
                          ".tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + out.string() +
                          ".tmp'\nmv '" + out.string() + ".tmp' '" + out.string() + "'\n");
        chmod(script.c_str(), 0755);
        return script;
    }
    // The lines of a file the argument writer wrote: its working folder, then its arguments.
    static std::vector<std::string> Lines(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    TempDir root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace testsupport
