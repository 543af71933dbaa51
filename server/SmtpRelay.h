#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quilby::service {

// An SMTP server the service hands its mail to, from a JSON configuration file that only its owner may
// read (the credentials never go on the command line): {"url": "smtps://host:465" or "smtp://host:587",
// "username": ..., "password": ..., "from": "address"}. A plain "smtp://" URL must upgrade to TLS.
class SmtpRelay {
public:
    // The mail library's start, once, before any thread runs.
    static bool Init();
    // None, with the reason in error, for a file that is missing, readable by others, or incomplete.
    static std::optional<SmtpRelay> FromConfig(const std::filesystem::path& file, std::string& error);

    const std::string& From() const { return from_; }
    // Sends one whole RFC 5322 message; false, logged, when the server does not take it.
    bool Send(const std::string& to, const std::string& message) const;

private:
    std::string url_;
    std::string username_;
    std::string password_;
    std::string from_;
};

}  // namespace quilby::service
