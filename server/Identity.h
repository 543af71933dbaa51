#pragma once

#include <httplib.h>

#include <optional>
#include <string>

#include "server/Database.h"

namespace quilby::service {

enum class UserRank { USER = 0, VERIFIED = 1, MOD = 2, ADMIN = 3 };

// The user a request speaks for: its "UserId" header, proven by the token in "UserAuth", which is
// compared with the stored hash.
struct Identity {
    std::string userId;
    std::string name;
    int rank = 0;

    bool AtLeast(UserRank wanted) const { return rank >= static_cast<int>(wanted); }

    // None when either header is missing or the token is not the user's current one.
    static std::optional<Identity> FromRequest(Database& database, const httplib::Request& request);
};

}  // namespace quilby::service
