#pragma once

namespace quilby {

// The HTTP method of a service request, sent as the member's name. No operation uses PUT.
enum class RequestType { POST = 0, GET = 1, DELETE = 2, PUT = 3 };

inline const char* RequestMethodName(RequestType type) {
    switch (type) {
        case RequestType::POST:
            return "POST";
        case RequestType::GET:
            return "GET";
        case RequestType::DELETE:
            return "DELETE";
        case RequestType::PUT:
            return "PUT";
    }
    return "GET";
}

}  // namespace quilby
