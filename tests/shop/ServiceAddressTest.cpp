/*
 * Checks which addresses are accepted for the animation service, first on the rule itself, then
 * through the command line, and last in a whole run of the program. Plain http passes only for the
 * local machine, while https passes for other hosts too. A refusal has to come with a message, and
 * an accepted address must not end up in the stored data.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "shop/ServiceAddress.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

using quilby::ServiceAddress;

TEST(ServiceAddressTest, PlainHttpGoesOnlyToThisMachine) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://shop.example.com", true}, {"https://203.0.113.5:8443", true},
        {"http://127.0.0.1:8765", true},    {"http://127.20.30.40", true},
        {"http://localhost:8765", true},    {"HTTP://LOCALHOST", true},
        {"http://[::1]:8765", true},        {"http://example.com", false},
        {"http://10.0.0.1:8765", false},    {"http://127.0.0.1.example.com", false},
        {"http://[::2]:8765", false},       {"ftp://127.0.0.1", false},
        {"127.0.0.1:8765", false},          {"", false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(ServiceAddress::IsAllowed(c.url, error), c.allowed) << c.url << ": " << error;
        // The message is filled exactly when the address is refused, so callers can show it as the
        // reason.
        EXPECT_EQ(error.empty(), c.allowed) << c.url;
    }
}

TEST(ServiceAddressTest, TheCommandLineTakesOnlyAnAllowedService) {
    std::string error;
    const auto line = quilby::CommandLine::Parse({"--service", "https://shop.example.com"}, error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->serviceUrl, "https://shop.example.com");
    EXPECT_FALSE(quilby::CommandLine::Parse({"--service", "http://shop.example.com"}, error));
    EXPECT_NE(error.find("--service: plain http"), std::string::npos) << error;
    EXPECT_FALSE(quilby::CommandLine::Parse({"--service"}, error));
}

TEST(ServiceAddressTest, ARunUsesTheGivenServiceAndStoresNothingOfIt) {
    testsupport::TempDir dir;
    const auto log = dir / "run.log";
    const std::string common = "--headless --size 270x480 --fixed-step 0.05 --run-for 0.2 --data-dir " +
                               (dir / "data").string() + " --log " + log.string();
    ASSERT_EQ(testsupport::RunQuilby(common + " --service http://127.0.0.1:9"), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("The animation service for this run: http://127.0.0.1:9"), std::string::npos);
    // The log does contain the address, but it lies beside the data folder and so is not searched.
    // Files are read as binary, so the text would be found in any format that stores it unencoded.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "data")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        EXPECT_EQ(bytes.str().find("127.0.0.1:9"), std::string::npos) << entry.path();
    }

    const auto refused = testsupport::RunQuilbyCollected(common + " --service http://shop.example.com");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("--service: plain http is only for this machine"), std::string::npos)
        << refused.output;
}

}  // namespace
