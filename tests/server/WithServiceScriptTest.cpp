/*
 * Runs the with-service script through the shell and judges it from outside, by its exit status,
 * the files left in the data directory and whether a port still accepts connections. One test lets
 * the wrapped command query the service and then checks that the service is gone; the other
 * occupies the port first and checks that the command runs all the same.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/ServiceProcess.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing reads as an empty string, so the comparison fails instead of throwing.
std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs scripts/with-service.sh around command with the service on port; its exit status.
int RunWithService(const fs::path& data, const std::string& port, const std::string& command,
                   const fs::path& stderrFile) {
    // The command sits in single quotes and so must contain none itself. The quotes also leave a
    // $(cat ...) in it to the inner bash, which runs once the script has started it.
    const std::string line = "QUILBY_SERVICE_BIN=" + std::string(QUILBY_SERVICE_BINARY) +
                             " QUILBY_SERVICE_PORT=" + port + " " + QUILBY_SOURCE_DIR +
                             "/scripts/with-service.sh " + data.string() + " bash -c '" + command +
                             "' > /dev/null 2> " + stderrFile.string();
    const int status = std::system(line.c_str());
    // system() returns a wait status, not an exit code; -1 stands for a shell that did not exit
    // normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when a TCP connection to the loopback address succeeds; nothing is sent.
bool Answers(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

TEST(WithServiceScriptTest, TheCommandRunsWithTheServiceBesideItWhichStopsWhenTheCommandEnds) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data-service";
    // The command asks the service while it runs, through bash's own connections.
    const std::string ask =
        "exec 3<>/dev/tcp/127.0.0.1/$(cat " + data.string() +
        "/port) && printf \"GET /users/checklogin HTTP/1.0\\r\\n\\r\\n\" >&3 && cat <&3 > " +
        (dir / "answer").string() + "; exit 3";
    // Port 0 fixes no number in advance: the command and the last check read the actual one from
    // the data directory's port file. Exit status 3 cannot be mistaken for plain success.
    EXPECT_EQ(RunWithService(data, "0", ask, dir / "stderr"), 3) << "the command's exit status is kept";
    // The request carries no identity headers, hence 401. rfind from position 0 tests the
    // beginning of the answer only.
    EXPECT_EQ(Read(dir / "answer").rfind("HTTP/1.1 401", 0), 0u) << Read(dir / "answer");
    EXPECT_NE(Read(data / "requests.log").find("GET /users/checklogin"), std::string::npos);
    EXPECT_NE(Read(data / "service.log").find("Listening on http://127.0.0.1:"), std::string::npos);
    EXPECT_FALSE(Answers(std::stoi(Read(data / "port")))) << "the service stops with the command";
}

// A service already on the port keeps it: a second one cannot share it, and says so.
TEST(WithServiceScriptTest, AServiceThatCannotTakeThePortIsReportedAndTheCommandStillRuns) {
    testsupport::TempDir dir;
    testsupport::ServiceProcess first(dir / "first");

    EXPECT_EQ(RunWithService(dir / "data-service", std::to_string(first.Port()),
                             "touch " + (dir / "ran").string(), dir / "stderr"),
              0);
    EXPECT_TRUE(fs::exists(dir / "ran"));
    EXPECT_NE(Read(dir / "stderr").find("the reference service did not start"), std::string::npos)
        << Read(dir / "stderr");
    EXPECT_NE(Read(dir / "data-service" / "service.log").find("cannot listen on 127.0.0.1"),
              std::string::npos);
    // The failed start must not disturb the service that held the port.
    EXPECT_TRUE(first.Running());
}

}  // namespace
