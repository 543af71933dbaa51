/*
 * Registers users and logs them in without a password: a code goes out by mail and is exchanged
 * for a token. CreateUser and LoginUser both end in StartLogin, which keeps one pending log-in per
 * user in the logins table; AuthUser checks the code against it, stores the new token's hash in
 * users and deletes the pending row. CheckLogin reports the identity the request carries. Codes
 * and tokens are stored as hashes, so the database holds neither in plain form.
 */
#include "server/AccountRoutes.h"

#include <chrono>

#include "server/Identity.h"
#include "server/Reply.h"
#include "server/Secrets.h"

namespace quilby::service {
namespace {

std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing member and one that is not a string give the same nullopt, so callers answer both with
// 400.
std::optional<std::string> StringMember(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// A fresh code for the user, replacing any pending one (and with it a lock), sent by mail.
bool StartLogin(ServiceContext& context, const std::string& userId, const std::string& name,
                const std::string& email) {
    const std::string code = Secrets::NewCode();
    context.database.Execute(
        "INSERT OR REPLACE INTO logins (user_id, code_hash, expires, wrong_tries) VALUES (?, ?, ?, 0)",
        {userId, Secrets::Hash(code), NowSeconds() + context.codeExpirySeconds});
    // Minutes for the mail, rounded up: 600 s gives 10, 601 s gives 660 / 60 = 11.
    return context.outbox.SendCode(email, name, code, (context.codeExpirySeconds + 59) / 60);
}

void CreateUser(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto body = Reply::JsonObject(request);
    const auto name = body ? StringMember(*body, "username") : std::nullopt;
    const auto email = body ? StringMember(*body, "email") : std::nullopt;
    if (!name || !email) return Reply::Error(response, 400, "username and email are required");
    if (!AccountRoutes::IsValidName(*name)) return Reply::Error(response, 400, "invalid user name");
    if (!AccountRoutes::IsValidEmail(*email)) return Reply::Error(response, 400, "invalid e-mail address");
    const std::string userId = Secrets::NewId();
    // The caller reads its own name back as "the address is taken", any other as "the name is taken".
    std::optional<std::string> conflict;
    // Look-ups and insert share one transaction, so that a name or address found free is still
    // free at the insert.
    context.database.Transaction([&] {
        // The address is tested first: when both are taken, the answer reports the address.
        if (!context.database.Query("SELECT 1 FROM users WHERE email = ?", {*email}).empty()) {
            conflict = *name;
        } else if (!context.database.Query("SELECT 1 FROM users WHERE name = ?", {*name}).empty()) {
            conflict = "";
        } else {
            context.database.Execute("INSERT INTO users (id, name, email) VALUES (?, ?, ?)",
                                     {userId, *name, *email});
        }
    });
    if (conflict) return Reply::Json(response, {{"username", *conflict}}, 409);
    // The user row is stored by now; if the mail fails, the account stays and /users/login can
    // send a new code.
    if (!StartLogin(context, userId, *name, *email)) return Reply::Error(response, 500, "cannot send mail");
    Reply::Json(response, {{"userId", userId}});
}

void LoginUser(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto body = Reply::JsonObject(request);
    const auto email = body ? StringMember(*body, "email") : std::nullopt;
    if (!email) return Reply::Error(response, 400, "email is required");
    const auto rows = context.database.Query("SELECT id, name, email FROM users WHERE email = ?", {*email});
    if (rows.empty()) return Reply::Error(response, 404, "no account with that e-mail address");
    const std::string userId = Database::Text(rows[0][0]);
    const std::string name = Database::Text(rows[0][1]);
    if (!StartLogin(context, userId, name, Database::Text(rows[0][2])))
        return Reply::Error(response, 500, "cannot send mail");
    Reply::Json(response, {{"username", name}, {"userId", userId}});
}

void AuthUser(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const std::string userId = request.matches[1];
    const auto body = Reply::JsonObject(request);
    const auto code = body ? StringMember(*body, "emailCode") : std::nullopt;
    if (!code) return Reply::Error(response, 400, "emailCode is required");
    // Set inside the transaction and answered after it, so the reply is written once the database
    // work has ended.
    int status = 200;
    std::string token;
    context.database.Transaction([&] {
        const auto rows = context.database.Query(
            "SELECT code_hash, expires, wrong_tries FROM logins WHERE user_id = ?", {userId});
        // The order decides the answer: a locked log-in gives 429 even with the right code or
        // after expiry. With a limit of 5, the fifth wrong code raises wrong_tries to 5 and the
        // sixth attempt is refused, until StartLogin writes a new row with 0.
        if (rows.empty()) {
            status = 404;
        } else if (Database::Integer(rows[0][2]) >= AccountRoutes::kMaxWrongTries) {
            status = 429;
        } else if (NowSeconds() >= Database::Integer(rows[0][1])) {
            status = 403;
        } else if (!Secrets::Equal(Database::Text(rows[0][0]), Secrets::Hash(*code))) {
            context.database.Execute("UPDATE logins SET wrong_tries = wrong_tries + 1 WHERE user_id = ?",
                                     {userId});
            status = 401;
        } else {
            // The new hash overwrites that of the former token, and deleting the pending row makes
            // the code good for one log-in only.
            token = Secrets::NewToken();
            context.database.Execute("UPDATE users SET token_hash = ? WHERE id = ?",
                                     {Secrets::Hash(token), userId});
            context.database.Execute("DELETE FROM logins WHERE user_id = ?", {userId});
        }
    });
    switch (status) {
        case 404:
            return Reply::Error(response, 404, "no pending log-in for this user");
        case 429:
            return Reply::Error(response, 429, "too many wrong codes: log in again");
        case 403:
            return Reply::Error(response, 403, "the code has expired");
        case 401:
            return Reply::Error(response, 401, "wrong code");
        default:
            Reply::Json(response, {{"auth", token}});
    }
}

void CheckLogin(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    Reply::Json(response,
                {{"rank", identity->rank}, {"username", identity->name}, {"userId", identity->userId}});
}

}  // namespace

bool AccountRoutes::IsValidName(const std::string& name) {
    int characters = 0;
    for (const unsigned char c : name) {
        // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so these tests cannot
        // hit the inside of one.
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx): "é" is
        // 0xC3 0xA9, and 0xA9 & 0xC0 is 0x80, so it counts as one.
        if ((c & 0xC0) != 0x80) ++characters;
    }
    // With at least one character the string is not empty, which front() and back() need.
    return characters >= 1 && characters <= kMaxNameCharacters && name.front() != ' ' && name.back() != ' ';
}

bool AccountRoutes::IsValidEmail(const std::string& email) {
    if (email.size() > kMaxEmailBytes) return false;
    for (const unsigned char c : email) {
        // Also keeps out line breaks and angle brackets, which have a meaning in mail headers.
        if (c <= 0x20 || c == 0x7f || c == '<' || c == '>') return false;
    }
    const auto at = email.find('@');
    // "a@" fails, as at + 1 is 2, its size; "a@b@c" fails on the second search.
    return at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos;
}

bool AccountRoutes::SetRank(Database& database, const std::string& name, int rank) {
    // Execute's result is taken as the number of rows changed; 0 means no user has the name.
    return database.Execute("UPDATE users SET rank = ? WHERE name = ?", {std::int64_t{rank}, name}) > 0;
}

// The handlers keep a reference to context, so it must outlive the server's handling of requests.
// In the auth route the bracketed part arrives as matches[1], the user id.
void AccountRoutes::Add(httplib::Server& server, ServiceContext& context) {
    server.Post("/users/create",
                [&](const auto& request, auto& response) { CreateUser(context, request, response); });
    server.Post("/users/login",
                [&](const auto& request, auto& response) { LoginUser(context, request, response); });
    server.Post("/users/auth/([^/]*)",
                [&](const auto& request, auto& response) { AuthUser(context, request, response); });
    server.Get("/users/checklogin",
               [&](const auto& request, auto& response) { CheckLogin(context, request, response); });
}

}  // namespace quilby::service
