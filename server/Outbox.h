#pragma once

#include <filesystem>
#include <string>

namespace quilby::service {

// The service's mail: one RFC 5322 message per file in a folder, written whole before it appears under
// its ".eml" name, so that a reader never sees half a message.
class Outbox {
public:
    explicit Outbox(std::filesystem::path folder);

    // False when the message could not be written.
    bool SendCode(const std::string& email, const std::string& userName, const std::string& code,
                  int validMinutes) const;

private:
    std::filesystem::path folder_;
};

}  // namespace quilby::service
