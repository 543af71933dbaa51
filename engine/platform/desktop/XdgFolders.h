#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// The folders and desktop names of the freedesktop base folder and desktop entry rules, read from
// the environment each time they are asked for (tests point them at fixtures), with their
// defaults where a variable is unset or empty. Relative paths in the variables are ignored, as those rules
// ask.
class XdgFolders {
public:
    static std::filesystem::path DataHome();
    // $XDG_DATA_HOME first, then every folder of $XDG_DATA_DIRS, in order of precedence.
    static std::vector<std::filesystem::path> DataFolders();
    static std::filesystem::path ConfigHome();
    static std::vector<std::filesystem::path> ConfigDirs();
    // The names of $XDG_CURRENT_DESKTOP ("GNOME", "KDE"), in order.
    static std::vector<std::string> CurrentDesktops();
    // The file named program: itself when it holds a '/', else the first executable of that name in
    // $PATH; empty when there is none.
    static std::filesystem::path FindProgram(const std::string& program);
};

}  // namespace engine
