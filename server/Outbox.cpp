/*
 * Composes the mail with a log-in code and passes it on one of two ways: through the relay when
 * there is one, else as a file in the folder. One fresh random id serves both as the Message-ID
 * and as the file name, so mails do not overwrite each other.
 */
#include "server/Outbox.h"

#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "server/Secrets.h"

namespace quilby::service {
namespace {

// The zone is written as a fixed +0000, so the time must be UTC. gmtime_r fills the caller's own
// tm, which keeps concurrent calls apart.
std::string MailDate() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace

Outbox::Outbox(std::filesystem::path folder, std::optional<SmtpRelay> relay)
    : folder_(std::move(folder)), relay_(std::move(relay)) {}

bool Outbox::SendCode(const std::string& email, const std::string& userName, const std::string& code,
                      int validMinutes) const {
    const std::string id = Secrets::NewId();
    const std::string from = relay_ ? relay_->From() : "no-reply@quilby.invalid";
    const std::string message = "From: Quilby service <" + from +
                                ">\r\n"
                                "To: <" +
                                email +
                                ">\r\n"
                                "Subject: Your Quilby log-in code\r\n"
                                "Date: " +
                                MailDate() +
                                "\r\n"
                                "Message-ID: <" +
                                id +
                                "@quilby.invalid>\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=utf-8\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "\r\n"
                                "Hello " +
                                userName +
                                ",\r\n"
                                "\r\n"
                                "your log-in code is " +
                                code +
                                ".\r\n"
                                "It is valid for " +
                                std::to_string(validMinutes) + " minutes.\r\n";
    // The two ways exclude each other: when the relay's Send gives false, no file is written in
    // its place.
    return relay_ ? relay_->Send(email, message) : Write(id, message);
}

bool Outbox::Write(const std::string& id, const std::string& message) const {
    std::error_code error;
    // An error here is not looked at on its own: without the folder the stream below cannot open
    // its file, and the flush check reports that.
    std::filesystem::create_directories(folder_, error);
    const auto partial = folder_ / (id + ".part");
    {
        // The stream has a block of its own so that the file is closed before the rename.
        std::ofstream out(partial, std::ios::binary);
        out << message;
        // A failed open, write or flush all show here, since a stream keeps its error state.
        if (!out.flush()) {
            engine::Log::Error("Outbox: cannot write " + partial.string());
            return false;
        }
    }
    std::filesystem::rename(partial, folder_ / (id + ".eml"), error);
    if (error) engine::Log::Error("Outbox: cannot place " + id + ".eml: " + error.message());
    return !error;
}

}  // namespace quilby::service
