/*
 * Answers the review routes. Writing a review, reporting, approving, deleting and listing the
 * reported ones need an Identity, and approving and listing also the rank MOD; searching, reading
 * one user's review and the average do not. Rows are selected with kReviewColumns by SendPage,
 * FindReview and GetOwn, and ReviewJson turns them into replies. FindReview sends the error itself
 * when it returns none, so its callers just return.
 */
#include "server/ReviewRoutes.h"

#include <chrono>

#include "server/Identity.h"
#include "server/Reply.h"
#include "server/Secrets.h"

namespace quilby::service {
namespace {

// The order of the columns matters: ReviewJson reads 0 to 3, Delete reads the author's id from 4,
// and the callers of FindReview take the review's id from 0. A condition is appended directly, so
// it must begin with a space. The inner join leaves out a review whose user has no row.
constexpr const char* kReviewColumns =
    "SELECT r.id, u.name, r.rating, r.description, r.user_id, r.animation_id FROM reviews r"
    " JOIN users u ON u.id = r.user_id";

// The author's id in column 4 is not part of the reply; clients get the name.
nlohmann::json ReviewJson(const Database::Row& row) {
    return {{"id", Database::Text(row[0])},
            {"username", Database::Text(row[1])},
            {"rating", Database::Integer(row[2])},
            {"description", Database::Text(row[3])}};
}

// The length is checked before stoi, which would throw on a number too large for an int; seven
// digits fit. "007" reads as 7, while "0" passes the digit check and is refused by the last line.
std::optional<int> PageNumber(const std::string& text) {
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int page = std::stoi(text);
    return page >= 1 ? std::optional(page) : std::nullopt;
}

// The page of reviews the where clause picks; 404 with notFound when there are none at all.
void SendPage(ServiceContext& context, httplib::Response& response, const std::string& where,
              std::vector<Database::Value> parameters, const std::string& pageText, bool emptyIs404) {
    const auto page = PageNumber(pageText);
    if (!page) return Reply::Error(response, 400, "the page is a number from 1");
    // The count runs with the same condition and values as the page below, and needs the alias r
    // because the conditions name it.
    const auto count = context.database.Query("SELECT COUNT(*) FROM reviews r" + where, parameters);
    const std::int64_t total = Database::Integer(count[0][0]);
    // The total decides, not this page: a page past the end still gets 200 with an empty list.
    if (total == 0 && emptyIs404) return Reply::Error(response, 404, "no reviews");
    // LIMIT and OFFSET are the last two placeholders, so their values are added in this order, and
    // only after the count has used the list without them. Page 3 skips (3 - 1) * 20 = 40 reviews.
    parameters.emplace_back(std::int64_t{ReviewRoutes::kPageSize});
    parameters.emplace_back(std::int64_t{*page - 1} * ReviewRoutes::kPageSize);
    // The rowid settles the order of reviews with the same created_order; without it they could
    // change places between two queries and show up on two pages or on none.
    const auto rows = context.database.Query(
        std::string(kReviewColumns) + where + " ORDER BY r.created_order DESC, r.rowid DESC LIMIT ? OFFSET ?",
        parameters);
    nlohmann::json reviews = nlohmann::json::array();
    for (const auto& row : rows) reviews.push_back(ReviewJson(row));
    // The division rounds up: 41 reviews give (41 + 19) / 20 = 3 pages, and no reviews give 19 /
    // 20 = 0.
    Reply::Json(response, {{"pages", (total + ReviewRoutes::kPageSize - 1) / ReviewRoutes::kPageSize},
                           {"reviews", std::move(reviews)}});
}

// An animation that is not approved counts as missing, so callers answer 404 for it as for an
// unknown id. Text that is not an id is refused without a query.
bool AnimationExists(ServiceContext& context, const std::string& id) {
    return Secrets::IsId(id) &&
           !context.database.Query("SELECT 1 FROM animations WHERE id = ? AND approved = 1", {id}).empty();
}

// The review the route's first match names; else the answer is given here.
std::optional<Database::Row> FindReview(ServiceContext& context, const httplib::Request& request,
                                        httplib::Response& response) {
    const std::string id = request.matches[1];
    if (!Secrets::IsId(id)) {
        Reply::Error(response, 400, "not a review id");
        return std::nullopt;
    }
    auto rows = context.database.Query(std::string(kReviewColumns) + " WHERE r.id = ?", {id});
    if (rows.empty()) {
        Reply::Error(response, 404, "no such review");
        return std::nullopt;
    }
    return std::move(rows[0]);
}

void Create(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    const auto body = Reply::JsonObject(request);
    // Each contains must come before its [] because reading an absent key of a const JSON object
    // is undefined. is_number_integer refuses 4.0 as well as "4".
    if (!body || !body->contains("animationId") || !(*body)["animationId"].is_string() ||
        !body->contains("description") || !(*body)["description"].is_string() || !body->contains("rating") ||
        !(*body)["rating"].is_number_integer())
        return Reply::Error(response, 400, "animationId, description and rating are required");
    const std::string animationId = (*body)["animationId"];
    const std::string description = (*body)["description"];
    const std::int64_t rating = (*body)["rating"];
    if (rating < 1 || rating > 5) return Reply::Error(response, 400, "the rating is 1 to 5");
    // The limit counts bytes, not characters: 2000 bytes hold only 1000 letters of two bytes each
    // in UTF-8.
    if (description.size() > ReviewRoutes::kMaxDescriptionBytes)
        return Reply::Error(response, 400, "description too long");
    if (!AnimationExists(context, animationId)) return Reply::Error(response, 404, "no such animation");
    // Milliseconds since 1970 become the created_order by which SendPage puts the newest first.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // One review per user and animation: sending again changes it, keeping its id and its place.
    context.database.Execute(
        "INSERT INTO reviews (id, animation_id, user_id, rating, description, created_order)"
        " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (animation_id, user_id)"
        " DO UPDATE SET rating = excluded.rating, description = excluded.description",
        {Secrets::NewId(), animationId, identity->userId, rating, description, std::int64_t{now}});
    Reply::Json(response, nlohmann::json::object());
}

void Report(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    const auto review = FindReview(context, request, response);
    if (!review) return;
    // A repeated report is ignored and changes no row, which tells it from a new one. This relies
    // on reports having a unique key over review_id and user_id.
    const int added =
        context.database.Execute("INSERT OR IGNORE INTO reports (review_id, user_id) VALUES (?, ?)",
                                 {Database::Text((*review)[0]), identity->userId});
    if (added == 0) return Reply::Error(response, 409, "this user has reported the review already");
    Reply::Json(response, nlohmann::json::object());
}

// Approval clears a reported review's reports: it leaves the moderators' queue.
void Approve(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    // The rank is checked before the review is looked up, so other users get 403 whether or not
    // the review exists.
    if (!identity->AtLeast(UserRank::MOD)) return Reply::Error(response, 403, "moderators only");
    const auto review = FindReview(context, request, response);
    if (!review) return;
    // This removes the reports of all users at once, after which the same users can report the
    // review again. A review without reports gets the same reply.
    context.database.Execute("DELETE FROM reports WHERE review_id = ?", {Database::Text((*review)[0])});
    Reply::Json(response, nlohmann::json::object());
}

void Delete(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    const auto review = FindReview(context, request, response);
    if (!review) return;
    // Whose review it is can only be told from the row, so here the look-up comes before the
    // permission check, and a missing review gives 404 to anyone logged in.
    if (Database::Text((*review)[4]) != identity->userId && !identity->AtLeast(UserRank::MOD))
        return Reply::Error(response, 403, "only its author or a moderator may delete a review");
    const std::string id = Database::Text((*review)[0]);
    // The transaction keeps a failure in the second statement from leaving the review in place
    // with its reports gone. Reports go first, so that none ever names a review already deleted.
    context.database.Transaction([&] {
        context.database.Execute("DELETE FROM reports WHERE review_id = ?", {id});
        context.database.Execute("DELETE FROM reviews WHERE id = ?", {id});
    });
    Reply::Json(response, nlohmann::json::object());
}

void Search(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const std::string animationId = request.matches[1];
    if (!AnimationExists(context, animationId)) return Reply::Error(response, 404, "no such animation");
    // An animation without reviews is an ordinary result here: 200 with 0 pages and an empty list,
    // where Reported asks for a 404.
    SendPage(context, response, " WHERE r.animation_id = ?", {animationId}, request.matches[2], false);
}

void Reported(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto identity = Identity::FromRequest(context.database, request);
    if (!identity) return Reply::Error(response, 401, "not logged in");
    if (!identity->AtLeast(UserRank::MOD)) return Reply::Error(response, 403, "moderators only");
    // EXISTS yields a review once however many reports it has; a join would list one with three
    // reports three times and count it so in the total.
    SendPage(context, response, " WHERE EXISTS (SELECT 1 FROM reports p WHERE p.review_id = r.id)", {},
             request.matches[1], true);
}

// Both ids come from the path and need no log-in. They are not checked for their form: text that
// is no id finds no row and gets the 404.
void GetOwn(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const auto rows =
        context.database.Query(std::string(kReviewColumns) + " WHERE r.animation_id = ? AND r.user_id = ?",
                               {std::string(request.matches[1]), std::string(request.matches[2])});
    if (rows.empty()) return Reply::Error(response, 404, "no review");
    Reply::Json(response, ReviewJson(rows[0]));
}

void Rating(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    const std::string animationId = request.matches[1];
    if (!AnimationExists(context, animationId)) return Reply::Error(response, 404, "no such animation");
    // AVG over no rows is NULL, which COALESCE turns into 0.0 beside a count of 0. Ratings of 4
    // and 5 give 4.5 and 2.
    const auto rows = context.database.Query(
        "SELECT COALESCE(AVG(CAST(rating AS REAL)), 0.0), COUNT(*) FROM reviews WHERE animation_id = ?",
        {animationId});
    Reply::Json(response, {{"rating", Database::Real(rows[0][0])}, {"count", Database::Integer(rows[0][1])}});
}

}  // namespace

// The groups in each pattern become matches[1] and matches[2] in the handlers, so their order has
// to agree with what the handlers read. The lambdas refer to context, which must outlive their use
// by the server.
void ReviewRoutes::Add(httplib::Server& server, ServiceContext& context) {
    server.Post("/reviews/create",
                [&](const auto& request, auto& response) { Create(context, request, response); });
    server.Get("/reviews/search/([^/]+)/([^/]+)",
               [&](const auto& request, auto& response) { Search(context, request, response); });
    server.Get("/reviews/reported/([^/]+)",
               [&](const auto& request, auto& response) { Reported(context, request, response); });
    server.Post("/reviews/approve/([^/]+)",
                [&](const auto& request, auto& response) { Approve(context, request, response); });
    server.Delete("/reviews/delete/([^/]+)",
                  [&](const auto& request, auto& response) { Delete(context, request, response); });
    server.Post("/reviews/report/([^/]+)",
                [&](const auto& request, auto& response) { Report(context, request, response); });
    server.Get("/reviews/get/([^/]+)/([^/]+)",
               [&](const auto& request, auto& response) { GetOwn(context, request, response); });
    server.Get("/reviews/rating/([^/]+)",
               [&](const auto& request, auto& response) { Rating(context, request, response); });
}

}  // namespace quilby::service
