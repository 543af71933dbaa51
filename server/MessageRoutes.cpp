/*
 * Lets a logged-in user list and delete the messages stored under their own id. Both handlers
 * first get an Identity and answer 401 without one; the user id in their SQL then comes from that
 * Identity, not from the path.
 */
#include "server/MessageRoutes.h"

#include "server/Identity.h"
#include "server/Reply.h"
#include "server/Secrets.h"

namespace quilby::service {
namespace {

void Get(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    // The route also matches an empty last segment, which ends here with 403, as it never equals a
    // 32-digit id.
    if (std::string(request.matches[1]) != identity->userId)
        return Reply::Error(response, 403, "the messages of another user");
    const auto rows = context.database.Query(
        "SELECT id, text FROM messages WHERE user_id = ? ORDER BY created_order, rowid", {identity->userId});
    nlohmann::json messages = nlohmann::json::array();
    for (const auto& row : rows)
        messages.push_back({{"id", Database::Text(row[0])}, {"text", Database::Text(row[1])}});
    Reply::Json(response, messages);
}

void Delete(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    const std::string id = request.matches[1];
    if (!Secrets::IsId(id)) return Reply::Error(response, 400, "not a message id");
    // The user id in the condition makes another user's message change no row, so it gets the same
    // 404 as an unknown id.
    if (context.database.Execute("DELETE FROM messages WHERE id = ? AND user_id = ?",
                                 {id, identity->userId}) == 0)
        return Reply::Error(response, 404, "no such message");
    Reply::Json(response, nlohmann::json::object());
}

}  // namespace

void MessageRoutes::Add(httplib::Server& server, ServiceContext& context) {
    // The handlers keep a reference to context, so it must live as long as the server can call
    // them.
    server.Get("/messages/get/([^/]*)",
               [&](const auto& request, auto& response) { Get(context, request, response); });
    server.Delete("/messages/delete/([^/]+)",
                  [&](const auto& request, auto& response) { Delete(context, request, response); });
}

}  // namespace quilby::service
