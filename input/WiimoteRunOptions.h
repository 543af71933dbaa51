#pragma once

#include <filesystem>
#include <vector>

namespace quilby {

// Where a run's remotes come from besides the paired ones, and where their reports are written.
struct WiimoteRunOptions {
    // One replayed remote per file, in order; the first is the main remote.
    std::vector<std::filesystem::path> replays;
    // Every output report sent to any remote: "SECONDS INDEX HEX...".
    std::filesystem::path log;
    // The input reports of the first paired remote, in the replay's form.
    std::filesystem::path record;
};

}  // namespace quilby
