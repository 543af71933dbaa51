/*
 * Turns the command line into a ServiceOptions or into a text that says what is wrong with it.
 * Parse walks the arguments once, storing options and gathering the other words, and judges those
 * words as a command only afterwards, so options may stand before or after "set-rank".
 */
#include "server/ServiceOptions.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace quilby::service {
namespace {

// The position of a name is its rank number, so the order must stay that of UserRank: "MOD" is at
// 2.
constexpr std::array<const char*, 4> kRankNames = {"USER", "VERIFIED", "MOD", "ADMIN"};

// from_chars reports an error for empty text and stops early in "80a"; both are refused, as is a
// number out of range.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

// "MOD" and "2" both give 2, while "mod" gives -1, which lies outside the ranks and so can mean
// failure.
int ServiceOptions::ParseRank(const std::string& text) {
    for (std::size_t i = 0; i < kRankNames.size(); ++i) {
        if (text == kRankNames[i]) return static_cast<int>(i);
    }
    return ParseInt(text, 0, 3).value_or(-1);
}

std::variant<ServiceOptions, std::string> ServiceOptions::Parse(int argc, const char* const* argv) {
    ServiceOptions options;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returning at once lets help work without --data-dir and whatever follows; a mistake in
        // an earlier argument is still reported first.
        if (arg == "--help" || arg == "-h") {
            options.command = Command::Help;
            return options;
        }
        // An option added here needs its own branch below: the last else takes whatever is left as
        // --code-expiry and would read its value as seconds.
        const bool takesValue = arg == "--data-dir" || arg == "--host" || arg == "--port" ||
                                arg == "--threads" || arg == "--code-expiry" || arg == "--mail-config";
        if (!takesValue) {
            // Only a double dash makes an unknown option. "-x" is kept as a word, so it can be the
            // NAME of set-rank.
            if (arg.starts_with("--")) return "unknown option " + arg;
            words.push_back(arg);
            continue;
        }
        if (i + 1 >= argc) return arg + " needs a value";
        // The next argument is taken as the value even when it begins with "--", and the increment
        // keeps the loop from reading it again.
        const std::string value = argv[++i];
        if (arg == "--data-dir") {
            options.dataDir = value;
        } else if (arg == "--mail-config") {
            options.mailConfig = value;
        } else if (arg == "--host") {
            options.host = value;
        } else if (arg == "--port") {
            const auto port = ParseInt(value, 0, 65535);
            if (!port) return "--port takes a number from 0 to 65535";
            options.port = *port;
        } else if (arg == "--threads") {
            const auto threads = ParseInt(value, 1, 256);
            if (!threads) return "--threads takes a number from 1 to 256";
            options.threads = *threads;
        } else {
            const auto seconds = ParseInt(value, 0, 86400);
            if (!seconds) return "--code-expiry takes a number of seconds from 0 to 86400";
            options.codeExpirySeconds = *seconds;
        }
    }
    // Checked after the loop because the folder may come last; set-rank needs it too.
    if (options.dataDir.empty()) return "--data-dir DIR is required";
    if (words.empty()) return options;
    // words is not empty here, so words[0] exists; the size check covers the two reads below.
    if (words[0] != "set-rank" || words.size() != 3) return "unknown command: expected set-rank NAME RANK";
    options.command = Command::SetRank;
    options.rankUser = words[1];
    options.rank = ParseRank(words[2]);
    if (options.rank < 0) return "RANK is USER, VERIFIED, MOD, ADMIN or 0 to 3";
    return options;
}

// The options and ranks are repeated here by hand, so a change in Parse or kRankNames needs one
// here as well.
std::string ServiceOptions::Usage() {
    return R"(quilby-service: the reference animation service of the Quilby shop.

Usage:
  quilby-service --data-dir DIR [--port N] [--host ADDR] [--threads N] [--code-expiry SECONDS]
                 [--mail-config FILE]
      Serves the shop's service from DIR (database, packages, thumbnails). Listens on 127.0.0.1:8765
      unless --host and --port say otherwise; --port 0 takes a free port. The first line on standard
      output is "Listening on http://ADDR:PORT" and the port is written to DIR/port. --threads sets the
      number of workers (8). Log-in codes are written as e-mail messages to DIR/outbox/*.eml and stay
      valid for --code-expiry seconds (600). Every request's method and target goes to
      DIR/requests.log. SIGTERM or SIGINT stops it cleanly.
  quilby-service --data-dir DIR set-rank NAME RANK
      Sets the rank of the user NAME (USER, VERIFIED, MOD, ADMIN or 0 to 3) and exits.
  quilby-service --help
      Shows this text.

Running it for real: keep it on 127.0.0.1 and put a TLS proxy in front of it (the launcher refuses
plain http:// for any host that is not a loopback address, since the token would travel in the clear).
Mail goes through an SMTP server with --mail-config FILE, a JSON file that only you may read (mode 0600;
the credentials never go on the command line):
  {"url": "smtps://smtp.example.com:465", "username": "...", "password": "...", "from": "shop@example.com"}
A "smtp://" URL must upgrade to TLS (STARTTLS). Without it, mail goes to DIR/outbox as RFC 5322 files.
)";
}

}  // namespace quilby::service
