#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A desktop entry's Exec line made into the program's arguments, as the freedesktop desktop entry rules
// give: split at unquoted spaces, double-quoted arguments with \" \` \$ \\ escapes, and the field codes
// of a start with no files (%f %F %u %U and the deprecated codes are removed, %i gives "--icon" and the
// icon, %c the name, %k the entry's file, %% a percent sign). The arguments go to the program as they
// are, never through a shell, so a line written for one (unquoted reserved characters, an unknown
// field code, an open quote) is refused with the reason rather than guessed at.
class ExecLine {
public:
    struct Fields {
        std::string icon;
        std::string name;
        std::string entryFile;
    };

    struct Result {
        std::vector<std::string> arguments;
        // Empty when the line was read; otherwise why it was refused ("has an unknown field code %x").
        std::string error;
    };

    static Result Parse(std::string_view exec, const Fields& fields);
};

}  // namespace engine
