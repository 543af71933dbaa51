#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "server/SmtpRelay.h"

namespace quilby::service {

// The service's mail: one RFC 5322 message per file in a folder, written whole before it appears under
// its ".eml" name, so that a reader never sees half a message; or, with a relay, sent through it.
class Outbox {
public:
    explicit Outbox(std::filesystem::path folder, std::optional<SmtpRelay> relay = std::nullopt);

    // False when the message could not be written.
    bool SendCode(const std::string& email, const std::string& userName, const std::string& code,
                  int validMinutes) const;

private:
    bool Write(const std::string& id, const std::string& message) const;

    std::filesystem::path folder_;
    std::optional<SmtpRelay> relay_;
};

}  // namespace quilby::service
