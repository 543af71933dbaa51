#pragma once

#include <iosfwd>
#include <string>

namespace quilby {

// `quilby --list-apps`: the computer's applications a desktop run would offer, one a line: the desktop
// file id, a tab, the name in the system's language, a tab, and "icon" or "no icon" (whether an icon
// file was found). Runs without the engine; always exits 0, also when there are none.
class ListAppsCommand {
public:
    static constexpr const char* kFlag = "--list-apps";

    static int Run(std::ostream& out);

private:
    // The system's first preferred locale ("es_ES"), empty when it has none.
    static std::string SystemLocale();
};

}  // namespace quilby
