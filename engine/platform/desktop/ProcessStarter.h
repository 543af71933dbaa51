#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Starts programs apart from the launcher: posix_spawn with the arguments as given (no shell), in a new
// session, standard input from /dev/null, none of the launcher's other open files, the default signal
// handling and an empty signal mask. The started ones are reaped by Reap, so none is left a zombie. Main
// thread only.
class ProcessStarter {
public:
    // The first argument names the program (searched in $PATH when it holds no '/'); folder, when not
    // empty, is its working folder. False, with why in error, when it could not be started.
    bool Start(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
               std::string& error);
    // Collects the started programs that have ended.
    void Reap();
    // The started programs not yet reaped.
    const std::vector<pid_t>& Running() const { return running_; }

private:
    std::vector<pid_t> running_;
};

}  // namespace engine
