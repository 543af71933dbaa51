#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace quilby {

// The package commands for animation authors, run from the command line without the engine:
// "pack FOLDER OUT.zip" turns a folder with "animation.json" and its media into a package, and
// "inspect PACKAGE.zip" describes a package and what is wrong with it. Reports go to out, refusals to
// err; the engine's log lines go to the console as usual.
class PackageTools {
public:
    static constexpr const char* kPackCommand = "pack";
    static constexpr const char* kInspectCommand = "inspect";

    // Exit codes: 0 done, 1 refused or failed, 2 the command was called wrongly (inspect: below).
    static int Run(const std::string& command, const std::vector<std::string>& operands, std::ostream& out,
                   std::ostream& err);

    // Checks the folder the way the launcher will read the package (the document through the real
    // reader, every layer's media present, nothing a package cannot carry), then writes the package in
    // one piece. A refusal writes nothing and leaves an existing package as it was.
    static int Pack(const std::filesystem::path& folder, const std::filesystem::path& destination,
                    std::ostream& out, std::ostream& err);

    // Prints the document's summary, layers (each with what decoding its media gives), effects, sound and
    // online identity, then the problems found: media that does not decode, layers and effects that
    // never show or never run, entries that are missing, unused or unsafe. 0 when there are none, 2 when
    // there are, 1 when the package cannot be read (or no single package is named).
    static int Inspect(const std::filesystem::path& package, std::ostream& out, std::ostream& err);

    static std::string Usage();
};

}  // namespace quilby
