/*
 * Turns the two log-in headers of a request into the user they speak for, with one look-up by id
 * and one comparison of hashes.
 */
#include "server/Identity.h"

#include "server/Secrets.h"

namespace quilby::service {

std::optional<Identity> Identity::FromRequest(Database& database, const httplib::Request& request) {
    const std::string userId = request.get_header_value("UserId");
    const std::string token = request.get_header_value("UserAuth");
    if (!Secrets::IsId(userId) || token.empty()) return std::nullopt;
    const auto rows = database.Query("SELECT name, rank, token_hash FROM users WHERE id = ?", {userId});
    if (rows.empty()) return std::nullopt;
    const std::string stored = Database::Text(rows[0][2]);
    // A user whose stored hash is empty is refused before the comparison, whatever token was sent.
    if (stored.empty() || !Secrets::Equal(stored, Secrets::Hash(token))) return std::nullopt;
    return Identity{userId, Database::Text(rows[0][0]), static_cast<int>(Database::Integer(rows[0][1]))};
}

}  // namespace quilby::service
