#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// Runs the quilby executable with the arguments, its output discarded; its exit status, or -1 when it
// did not exit normally.
inline int RunQuilby(const std::string& arguments) {
    const std::string command = std::string(QUILBY_BINARY) + " " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, run from the given working folder (for scripts whose paths are relative to it). Its output
// goes to a file of its own in the temporary folder; a run that fails prints the end of it, so that the
// failure can be read.
inline int RunQuilbyIn(const std::string& folder, const std::string& arguments) {
    static int runs = 0;
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() /
        ("quilby-run-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".log");
    const std::string command =
        "cd '" + folder + "' && " + QUILBY_BINARY + " " + arguments + " > '" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (exitCode != 0) {
        [[maybe_unused]] const int shown = std::system(("tail -n 30 '" + log.string() + "' >&2").c_str());
    }
    std::error_code ignored;
    std::filesystem::remove(log, ignored);
    return exitCode;
}

// What a run printed on both its streams, and how it exited.
struct QuilbyOutput {
    int exitCode;
    std::string output;
};

// Runs the quilby executable with the arguments, after the environment assignments given ("NAME=value
// ..."), collecting both of its output streams.
inline QuilbyOutput RunQuilbyCollected(const std::string& arguments, const std::string& environment = {}) {
    const std::string command = environment + " " + QUILBY_BINARY + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace testsupport
