#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quilby::service {

// The answers every route gives: JSON with a status, and an error as {"error": text}.
class Reply {
public:
    static void Json(httplib::Response& response, const nlohmann::json& body, int status = 200) {
        response.status = status;
        response.set_content(body.dump(), "application/json");
    }
    static void Error(httplib::Response& response, int status, const std::string& message) {
        Json(response, {{"error", message}}, status);
    }
    // The body as a JSON object; none for text that is not one.
    static std::optional<nlohmann::json> JsonObject(const httplib::Request& request) {
        auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) return std::nullopt;
        return body;
    }
};

}  // namespace quilby::service
