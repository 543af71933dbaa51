#pragma once

#include <optional>
#include <string_view>

namespace quilby {

// Where a desktop run takes its apps from: the sample apps, or the computer's installed applications
// (engine::DesktopApplications). A phone always lists its own; the development environment always the
// samples. The command line chooses (`--apps sample|system`); by default a run in a window takes the
// installed applications when at least one desktop entry is found, and headless runs take the samples,
// so that no test reads the machine's own applications.
class AppSource {
public:
    enum class Kind { Sample, System };

    // "sample" or "system"; nothing for any other word.
    static std::optional<Kind> FromName(std::string_view name);
    // The choice of a run: the one asked for, else the default above (logging why a windowed run takes
    // the samples).
    static Kind Choose(std::optional<Kind> asked, bool headless, bool development);

    static void Set(Kind kind) { kind_ = kind; }
    // Whether this run lists and starts the computer's installed applications: on a desktop, outside
    // the development environment, with the system source chosen.
    static bool UsesDesktopApps();

private:
    static inline Kind kind_ = Kind::Sample;
};

}  // namespace quilby
