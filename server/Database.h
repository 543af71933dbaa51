#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "server/TurnLock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace quilby::service {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The service's SQLite store: one connection in WAL mode, shared by the workers one at a time, in the order
// they ask for it (TurnLock). Every statement is prepared once and kept; values only ever reach SQL as bound
// parameters.
class Database {
public:
    using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
    using Row = std::vector<Value>;

    // Opens (creating when needed) the database file and its tables; throws DatabaseError.
    explicit Database(const std::filesystem::path& file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& parameters = {});
    // The number of rows changed.
    int Execute(const std::string& sql, const std::vector<Value>& parameters = {});
    // Runs work inside one transaction, rolled back when it throws; other workers wait meanwhile.
    void Transaction(const std::function<void()>& work);

    static std::string Text(const Value& value);
    static std::int64_t Integer(const Value& value);
    static double Real(const Value& value);

private:
    sqlite3_stmt* Prepared(const std::string& sql);
    void Run(const std::string& sql, const std::vector<Value>& parameters, std::vector<Row>* rows);
    void CreateTables();

    sqlite3* connection_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
    TurnLock mutex_;
};

}  // namespace quilby::service
