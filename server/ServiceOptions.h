#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace quilby::service {

// The service's command line: serve a data folder, set a user's rank, or show the help.
struct ServiceOptions {
    enum class Command { Serve, SetRank, Help };

    Command command = Command::Serve;
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 8765;
    int threads = 8;
    // How long an e-mailed code stays valid; tests set it to 0 to see an expired code at once.
    int codeExpirySeconds = 600;
    // A JSON file with the SMTP server and its credentials; empty: mail goes to DIR/outbox.
    std::filesystem::path mailConfig;
    std::string rankUser;
    int rank = 0;

    // The options, or the reason the command line was refused.
    static std::variant<ServiceOptions, std::string> Parse(int argc, const char* const* argv);
    static std::string Usage();
    // "USER".."ADMIN" or 0..3; -1 for anything else.
    static int ParseRank(const std::string& text);
};

}  // namespace quilby::service
