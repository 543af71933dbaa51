#pragma once

#include <httplib.h>

#include "server/ServiceContext.h"

namespace quilby::service {

// Register, log in with an e-mailed code, and the log-in check.
class AccountRoutes {
public:
    static constexpr int kMaxNameCharacters = 16;
    static constexpr std::size_t kMaxEmailBytes = 320;
    static constexpr int kMaxWrongTries = 5;

    static void Add(httplib::Server& server, ServiceContext& context);
    // A name of 1 to 16 characters (UTF-8), none of them a control character or a slash.
    static bool IsValidName(const std::string& name);
    // One "@" with text on both sides, at most 320 bytes, no space or control character.
    static bool IsValidEmail(const std::string& email);
    // Sets the rank of the user of that name; false when there is none.
    static bool SetRank(Database& database, const std::string& name, int rank);
};

}  // namespace quilby::service
