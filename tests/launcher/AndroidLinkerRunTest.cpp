/*
 * Starts the built launcher as a child process with different options and reads its log, to check
 * that the permission request at the start is made on a simulated phone only.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

// The launcher's log of a short headless run with these extra options.
std::string LogOfRun(const std::string& options) {
    testsupport::TempDir dir;
    auto log = dir / "log.txt";
    std::string command =
        std::string(QUILBY_BINARY) + " --headless --run-for 0.5 --fixed-step 0.05 --data-dir " +
        (dir / "data").string() + " --log " + log.string() + " " + options + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is checked first; a run
    // ended by a signal fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(AndroidLinkerRunTest, OnlyASimulatedPhoneIsAskedForThePackagesPermission) {
    struct Case {
        const char* options;
        bool asked;
    };
    // Development wins over the simulated phone: the third row is a phone too, yet nothing is
    // asked.
    const Case cases[] = {{"", false}, {"--simulate-phone", true}, {"--simulate-phone --development", false}};
    for (const Case& c : cases) {
        std::string log = LogOfRun(c.options);
        EXPECT_NE(log.find("Loaded Quilby!"), std::string::npos) << c.options;
        EXPECT_EQ(log.find("Simulated phone: RequestPermission android.permission.QUERY_ALL_PACKAGES") !=
                      std::string::npos,
                  c.asked)
            << c.options;
    }
}

}  // namespace
