/*
 * Parses an answer's body and passes it on only if it is the container asked for, so callers can
 * look up keys or loop without checking the body first.
 */
#include "shop/ExtensionMethods.h"

namespace quilby {

WebRequestAwaiter ExtensionMethods::GetAwaiter(const WebRequest& request) {
    return request.Done();
}

nlohmann::json ExtensionMethods::GetJsonResponse(const WebReply& reply) {
    // With exceptions turned off, unreadable text gives a discarded value, which is neither object
    // nor array.
    auto parsed = nlohmann::json::parse(reply.Text(), nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

nlohmann::json ExtensionMethods::GetJsonArrayResponse(const WebReply& reply) {
    auto parsed = nlohmann::json::parse(reply.Text(), nullptr, false);
    return parsed.is_array() ? parsed : nlohmann::json::array();
}

}  // namespace quilby
