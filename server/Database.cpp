/*
 * Keeps the service's data in one SQLite connection shared by its threads. Query and Execute both
 * go through Run, which takes a cached prepared statement, binds the values, steps it to its end
 * and copies out the rows. The connection and the statement cache are used under one mutex.
 * Transaction holds that mutex while its callback calls Query and Execute, so the same thread
 * locks it again and the mutex must be recursive.
 */
#include "server/Database.h"

#include <sqlite3.h>

namespace quilby::service {
namespace {

// Runs at every open, so IF NOT EXISTS leaves existing tables as they are: a column added here
// does not reach a database that already has the table. NOCASE makes the names "Ann" and "ann"
// collide, for ASCII letters only. No foreign keys are declared, so deleting an animation does not
// by itself delete its likes or reviews.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS users (id TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " email TEXT NOT NULL UNIQUE COLLATE NOCASE, rank INTEGER NOT NULL DEFAULT 0, token_hash TEXT)",
    "CREATE TABLE IF NOT EXISTS logins (user_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL,"
    " expires INTEGER NOT NULL, wrong_tries INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS animations (id TEXT PRIMARY KEY, author_id TEXT NOT NULL, name TEXT NOT NULL,"
    " description TEXT NOT NULL, created TEXT NOT NULL, updated TEXT NOT NULL, created_order INTEGER NOT "
    "NULL,"
    " bundle INTEGER NOT NULL, downloads INTEGER NOT NULL DEFAULT 0, approved INTEGER NOT NULL,"
    " has_icon INTEGER NOT NULL, has_banner INTEGER NOT NULL, is_static INTEGER NOT NULL,"
    " has_video INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS animations_by_author ON animations (author_id)",
    "CREATE TABLE IF NOT EXISTS likes (user_id TEXT NOT NULL, animation_id TEXT NOT NULL,"
    " PRIMARY KEY (user_id, animation_id))",
    // Every record counts its likes.
    "CREATE INDEX IF NOT EXISTS likes_by_animation ON likes (animation_id)",
    "CREATE TABLE IF NOT EXISTS registered_downloads (user_id TEXT NOT NULL, animation_id TEXT NOT NULL,"
    " PRIMARY KEY (user_id, animation_id))",
    "CREATE TABLE IF NOT EXISTS reviews (id TEXT PRIMARY KEY, animation_id TEXT NOT NULL, user_id TEXT NOT "
    "NULL,"
    " rating INTEGER NOT NULL, description TEXT NOT NULL, created_order INTEGER NOT NULL,"
    " UNIQUE (animation_id, user_id))",
    "CREATE TABLE IF NOT EXISTS reports (review_id TEXT NOT NULL, user_id TEXT NOT NULL,"
    " PRIMARY KEY (review_id, user_id))",
    "CREATE TABLE IF NOT EXISTS messages (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, text TEXT NOT NULL,"
    " created_order INTEGER NOT NULL)",
};

}  // namespace

Database::Database(const std::filesystem::path& file) {
    if (sqlite3_open(file.c_str(), &connection_) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed; it is null only when memory ran out.
        const std::string message = connection_ ? sqlite3_errmsg(connection_) : "out of memory";
        sqlite3_close(connection_);
        throw DatabaseError("cannot open " + file.string() + ": " + message);
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(connection_, 5000);
    const auto mode = Query("PRAGMA journal_mode=WAL");
    if (mode.empty() || Text(mode[0][0]) != "wal") throw DatabaseError("the database refuses WAL mode");
    // With WAL, a power cut may lose the latest commits but does not corrupt the file.
    Execute("PRAGMA synchronous=NORMAL");
    CreateTables();
}

Database::~Database() {
    // Statements go first: sqlite3_close refuses to close a connection that still has any.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(connection_);
}

void Database::CreateTables() {
    for (const char* sql : kTables) Execute(sql);
}

// The cache key is the exact SQL text and entries stay until destruction, so pass changing values
// as parameters rather than building them into the text. Call it with the mutex held.
sqlite3_stmt* Database::Prepared(const std::string& sql) {
    if (const auto found = statements_.find(sql); found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK)
        throw DatabaseError(std::string("cannot prepare: ") + sqlite3_errmsg(connection_));
    statements_.emplace(sql, statement);
    return statement;
}

void Database::Run(const std::string& sql, const std::vector<Value>& parameters, std::vector<Row>* rows) {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* statement = Prepared(sql);
    sqlite3_reset(statement);
    // A reset keeps the old bindings; without this, a parameter left out would reuse the previous
    // call's value instead of being null.
    sqlite3_clear_bindings(statement);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        // SQLite numbers parameters from 1, so parameters[0] binds to the first placeholder.
        const int at = static_cast<int>(i) + 1;
        const Value& value = parameters[i];
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_int64(statement, at, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            sqlite3_bind_double(statement, at, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_null(statement, at);
        }
    }
    const int columns = sqlite3_column_count(statement);
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            // Copied before the reset, since later calls on the connection may overwrite the
            // message.
            const std::string message = sqlite3_errmsg(connection_);
            sqlite3_reset(statement);
            throw DatabaseError(message);
        }
        if (!rows) continue;
        Row row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
                case SQLITE_INTEGER:
                    row.emplace_back(std::int64_t{sqlite3_column_int64(statement, column)});
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(statement, column));
                    break;
                case SQLITE_NULL:
                    row.emplace_back(nullptr);
                    break;
                default:
                    row.emplace_back(
                        std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(statement, column))));
            }
        }
        rows->push_back(std::move(row));
    }
    sqlite3_reset(statement);
}

std::vector<Database::Row> Database::Query(const std::string& sql, const std::vector<Value>& parameters) {
    std::vector<Row> rows;
    Run(sql, parameters, &rows);
    return rows;
}

int Database::Execute(const std::string& sql, const std::vector<Value>& parameters) {
    // Held across both calls, so another thread's write cannot change the count before it is read.
    std::lock_guard lock(mutex_);
    Run(sql, parameters, nullptr);
    return sqlite3_changes(connection_);
}

void Database::Transaction(const std::function<void()>& work) {
    std::lock_guard lock(mutex_);
    // Takes the write lock at once, so work cannot read first and then fail to become a writer. It
    // stands outside the try because a failed BEGIN leaves nothing to roll back; a nested
    // Transaction throws here.
    Execute("BEGIN IMMEDIATE");
    try {
        work();
        Execute("COMMIT");
    } catch (...) {
        Execute("ROLLBACK");
        throw;
    }
}

std::string Database::Text(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    return "";
}

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. Null and text give 0, even the text "42".
std::int64_t Database::Integer(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) return *number;
    if (const auto* real = std::get_if<double>(&value)) return static_cast<std::int64_t>(*real);
    return 0;
}

double Database::Real(const Value& value) {
    if (const auto* real = std::get_if<double>(&value)) return *real;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<double>(*number);
    return 0;
}

}  // namespace quilby::service
