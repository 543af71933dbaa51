#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace testsupport {

// Runs the quilby executable with the arguments, its output discarded; its exit status, or -1 when it
// did not exit normally.
inline int RunQuilby(const std::string& arguments) {
    const std::string command = std::string(QUILBY_BINARY) + " " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
