#pragma once

#include <filesystem>

#include "server/Database.h"
#include "server/Outbox.h"

namespace quilby::service {

// What every route shares: the store, the mail, the data folder and the code lifetime.
struct ServiceContext {
    Database& database;
    const Outbox& outbox;
    std::filesystem::path dataDir;
    int codeExpirySeconds = 600;

    std::filesystem::path AnimationFolder(const std::string& animationId) const {
        return dataDir / "animations" / animationId;
    }
};

}  // namespace quilby::service
