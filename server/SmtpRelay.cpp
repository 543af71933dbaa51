/*
 * Reads an SMTP account from a JSON file and hands single messages to that server through libcurl.
 * FromConfig checks the file's owner and mode first and its fields second, then returns the relay
 * by value. Send opens a new curl handle for each message, so concurrent calls share just the
 * relay's constant strings. Init must have succeeded before the first Send.
 */
#include "server/SmtpRelay.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace quilby::service {
namespace {

struct Upload {
    // Held by reference, so the message must outlive the transfer; it does, because Send blocks
    // until the transfer ends.
    const std::string& text;
    std::size_t sent = 0;
};

// libcurl calls this until it returns 0, which ends the message. With a 16,384-byte buffer, a
// 20,000-byte text goes out as 16,384, then 3,616, then 0.
std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t chunk = std::min(size * count, upload->text.size() - upload->sent);
    std::copy_n(upload->text.data() + upload->sent, chunk, buffer);
    upload->sent += chunk;
    return chunk;
}

}  // namespace

bool SmtpRelay::Init() {
    return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

std::optional<SmtpRelay> SmtpRelay::FromConfig(const std::filesystem::path& file, std::string& error) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
        error = "cannot read the mail configuration " + file.string();
        return std::nullopt;
    }
    // 077 keeps the group and other bits: 0600 leaves 0 and passes, 0640 leaves 040 and is
    // refused.
    if ((info.st_mode & 077) != 0 || info.st_uid != geteuid()) {
        error = "the mail configuration " + file.string() + " must be owned by this user with mode 0600";
        return std::nullopt;
    }
    std::ifstream in(file);
    // With exceptions off, malformed JSON gives a discarded value that is no object, so the fields
    // stay empty and the check below refuses the file.
    const auto config = nlohmann::json::parse(in, nullptr, false);
    SmtpRelay relay;
    if (config.is_object()) {
        relay.url_ = config.value("url", "");
        relay.username_ = config.value("username", "");
        relay.password_ = config.value("password", "");
        relay.from_ = config.value("from", "");
    }
    if (relay.url_.empty() || relay.from_.empty() ||
        !(relay.url_.starts_with("smtps://") || relay.url_.starts_with("smtp://"))) {
        error = "the mail configuration needs \"url\" (smtps:// or smtp://) and \"from\"";
        return std::nullopt;
    }
    return relay;
}

bool SmtpRelay::Send(const std::string& to, const std::string& message) const {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    Upload upload{message};
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!username_.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, username_.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + from_ + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Keeps libcurl from using signals for its timeouts, which is required when several threads
    // send.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // libcurl copies the string options but not this list, so it is freed after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK)
        engine::Log::Error(std::string("Mail: the SMTP server refused: ") + curl_easy_strerror(result));
    return result == CURLE_OK;
}

}  // namespace quilby::service
