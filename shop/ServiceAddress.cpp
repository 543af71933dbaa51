/*
 * Decides whether a URL may be used for the service. IsAllowed lets libcurl split the URL, passes
 * https at once, and sends the host of an http URL through IsLoopbackHost.
 */
#include "shop/ServiceAddress.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>

namespace quilby {
namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// libcurl allocates the text, so it is copied and then freed with curl_free. A part the URL lacks
// comes back empty.
std::string Part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return {};
    std::string part(text);
    curl_free(text);
    return part;
}

std::string Lower(std::string text) {
    // ASCII letters alone, whatever the locale: 'H' is 72 and becomes 104, 'h'.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

}  // namespace

bool ServiceAddress::IsLoopbackHost(const std::string& host) {
    std::string name = Lower(host);
    // libcurl keeps the brackets of an IPv6 host, which inet_pton does not accept: "[::1]" becomes
    // "::1".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name == "localhost") return true;
    std::array<unsigned char, 16> address{};
    // The bytes are in network order, so the first one decides for the whole 127 block.
    if (inet_pton(AF_INET, name.c_str(), address.data()) == 1) return address[0] == 127;
    if (inet_pton(AF_INET6, name.c_str(), address.data()) == 1) {
        constexpr std::array<unsigned char, 16> kLoopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        return address == kLoopback;
    }
    return false;
}

bool ServiceAddress::IsAllowed(const std::string& url, std::string& error) {
    std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
    // With no flags set, a text without a scheme is refused here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        error = "\"" + url + "\" is not a URL";
        return false;
    }
    const std::string scheme = Lower(Part(parsed.get(), CURLUPART_SCHEME));
    const std::string host = Part(parsed.get(), CURLUPART_HOST);
    if (scheme == "https") return true;
    if (scheme != "http") {
        error = "the service is reached over http or https, not \"" + scheme + "\"";
        return false;
    }
    if (!IsLoopbackHost(host)) {
        error = "plain http is only for this machine (a loopback address), not " + host + ": use https";
        return false;
    }
    return true;
}

}  // namespace quilby
