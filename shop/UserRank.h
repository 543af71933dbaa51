#pragma once

namespace quilby {

// What the service lets a user do, carried as the integer member "rank": above USER a verified creator,
// above VERIFIED a moderator, above MOD an administrator.
enum class UserRank { USER = 0, VERIFIED = 1, MOD = 2, ADMIN = 3 };

}  // namespace quilby
