#pragma once

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The real reference service, started on 127.0.0.1 with a free port and its own data folder; stopped with
// SIGTERM when the test ends. Its standard output goes to a file beside the data folder. A launcher
// ("taskset -c 0") may wrap the command; a later "--threads" in extra overrides the four workers.
class ServiceProcess {
public:
    explicit ServiceProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {},
                            std::vector<std::string> launcher = {})
        : dataDir_(dataDir), stdoutPath_(dataDir.string() + ".stdout") {
        std::vector<std::string> words = std::move(launcher);
        for (const std::string& word :
             {std::string(QUILBY_SERVICE_BINARY), std::string("--data-dir"), dataDir.string(),
              std::string("--port"), std::string("0"), std::string("--threads"), std::string("4")})
            words.push_back(word);
        words.insert(words.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (auto& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            if (!freopen(stdoutPath_.c_str(), "w", stdout)) _exit(127);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!std::filesystem::exists(dataDir_ / "port")) {
            if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_)
                throw std::runtime_error("the service did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream(dataDir_ / "port") >> port_;
    }
    ~ServiceProcess() {
        if (pid_ > 0) Stop();
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // SIGTERM, then the exit status (-1 when it did not exit normally). A paused service goes on first.
    int Stop() {
        kill(pid_, SIGTERM);
        kill(pid_, SIGCONT);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Stops the process where it is, so that it takes connections and never answers; Resume goes on.
    void Pause() const { kill(pid_, SIGSTOP); }
    void Resume() const { kill(pid_, SIGCONT); }
    bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    int Port() const { return port_; }
    std::string StandardOutput() const {
        std::ifstream in(stdoutPath_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    httplib::Client Client() const {
        httplib::Client client("127.0.0.1", port_);
        client.set_url_encode(false);
        client.set_read_timeout(std::chrono::seconds(20));
        return client;
    }

private:
    std::filesystem::path dataDir_;
    std::string stdoutPath_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
