#pragma once

#include <nlohmann/json.hpp>

#include "shop/WebReply.h"
#include "shop/WebRequest.h"

namespace quilby {

// Reading service answers. The readers never fail: an answer of the wrong shape reads as empty.
class ExtensionMethods {
public:
    // Done when the request has finished.
    static WebRequestAwaiter GetAwaiter(const WebRequest& request);
    // The body as a JSON object; an empty object for any other body, an empty one included.
    static nlohmann::json GetJsonResponse(const WebReply& reply);
    // The body as a JSON array; an empty array for any other body.
    static nlohmann::json GetJsonArrayResponse(const WebReply& reply);
};

}  // namespace quilby
