#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace quilby {

// A finished service request as its callers read it. It succeeded exactly when neither error flag is set.
struct WebReply {
    // No HTTP answer was obtained: the host was unreachable, the connection failed, timed out or was
    // aborted, or the answer was refused as too large.
    bool networkError = false;
    // An answer came with a status of 400 or more.
    bool httpError = false;
    // The answer's HTTP status; 0 when there was none.
    long statusCode = 0;
    // What went wrong, for a network error.
    std::string errorText;
    // The answer's bytes, whole; the same bytes are its UTF-8 text.
    std::string body;
    std::string contentType;
    // The header names the request went out with and the size of each value: the identity travels in
    // them, so their values are never kept with the answer.
    std::map<std::string, std::size_t> sentHeaderSizes;

    bool Succeeded() const { return !networkError && !httpError; }
    const std::string& Text() const { return body; }
};

}  // namespace quilby
