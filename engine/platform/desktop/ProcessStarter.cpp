/*
 * Starts programs as detached children and collects them later. Start lets SpawnSetup prepare the
 * child's session, signals and files, spawns the program and notes its pid in running_; Reap drops
 * the pids that have ended. A finished child stays a zombie until Reap runs, so Reap has to be
 * called from time to time.
 */
#include "engine/platform/desktop/ProcessStarter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <system_error>

extern char** environ;

namespace engine {
namespace {

// posix_spawn's attributes and file actions, released however the start ends.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawnattr_init(&attributes_);
        posix_spawn_file_actions_init(&actions_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // Returns 0 or the error number of the first step that failed; later steps are then skipped.
    int Prepare(const std::filesystem::path& folder) {
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        // Blocked and ignored signals pass through exec, so the child starts with an empty mask
        // and default handling; its own session parts it from the launcher's terminal.
        int failed = posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (!failed) failed = posix_spawnattr_setsigmask(&attributes_, &none);
        if (!failed) failed = posix_spawnattr_setsigdefault(&attributes_, &all);
        if (!failed)
            failed = posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (!failed && !folder.empty())
            failed = posix_spawn_file_actions_addchdir_np(&actions_, folder.c_str());
        // The launcher's own files and sockets stay its own.
        if (!failed) failed = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
        return failed;
    }

    const posix_spawnattr_t* Attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* Actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

}  // namespace

bool ProcessStarter::Start(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                           std::string& error) {
    if (arguments.empty() || arguments.front().empty()) {
        error = "no program";
        return false;
    }
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the spawn call; it does not write
    // to them.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    SpawnSetup setup;
    int failed = setup.Prepare(folder);
    pid_t pid = 0;
    if (!failed)
        failed = posix_spawnp(&pid, argv[0], setup.Actions(), setup.Attributes(), argv.data(), environ);
    if (failed) {
        // posix_spawnp returns its error number rather than setting errno.
        error = std::error_code(failed, std::generic_category()).message();
        return false;
    }
    running_.push_back(pid);
    return true;
}

void ProcessStarter::Reap() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        // Waiting for one pid at a time leaves other children of the process to their owners; 0
        // means still running, so the pid stays.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // Gone already (reaped elsewhere) counts as reaped.
        return done == pid || (done < 0 && errno == ECHILD);
    });
}

}  // namespace engine
