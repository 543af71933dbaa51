#pragma once

#include <string>

namespace quilby {

// Who the service requests speak for: the stored user id and auth token, each empty when not stored.
struct ServiceIdentity {
    std::string userId;
    std::string auth;
};

}  // namespace quilby
