#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The user's default applications from the mimeapps.list files, read by the freedesktop rules for
// default applications, without xdg-utils: the desktop-specific and plain
// files of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then the applications/ folders of $XDG_DATA_HOME and
// $XDG_DATA_DIRS, each file's "[Default Applications]" group.
class MimeDefaults {
public:
    // The desktop file ids named as defaults for the MIME type, most preferred first.
    static std::vector<std::string> For(std::string_view mimeType);
};

}  // namespace engine
