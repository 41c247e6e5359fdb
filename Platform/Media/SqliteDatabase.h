#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// One connection to an SQLite database file, with prepared statements whose values are always
/// bound, never spliced into the SQL text. A connection belongs to one thread at a time; WAL
/// mode lets one writer and many readers, each on its own connection, work side by side.
class PLATFORM_API SqliteDatabase {
public:
    enum class Access : std::uint8_t { readOnly, readWrite };

    /// The most memory SQLite takes in this process, for all connections together: many times
    /// what the index of a large library needs (a page cache of a few MB per connection,
    /// sorts that spill to temporary files); beyond it a call fails with SQLITE_NOMEM.
    static constexpr std::int64_t kHeapLimitBytes = std::int64_t(256) << 20;

    /// A prepared statement of this connection; it must not outlive it.
    class PLATFORM_API Statement {
    public:
        Statement(Statement&& other) noexcept;
        Statement& operator=(Statement&& other) noexcept;
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        /// Parameters count from 1, as in SQL.
        Statement& bind(int index, std::int64_t value);
        Statement& bind(int index, double value);
        Statement& bind(int index, std::string_view text);
        Statement& bindNull(int index);
        Statement& bind(int index, const std::optional<std::string>& text);
        /// The next row (true), the end (false), or the error that stopped it.
        Result<bool> step();
        /// Runs a statement that gives no rows to its end.
        VoidResult run();
        /// Clears the bindings and goes back to before the first row.
        void reset();

        /// Columns count from 0.
        std::int64_t integer(int column) const;
        double real(int column) const;
        std::string text(int column) const;
        bool isNull(int column) const;

    private:
        friend class SqliteDatabase;
        Statement(SqliteDatabase& database, sqlite3_stmt* statement) : _database(&database), _statement(statement) {}
        SqliteDatabase* _database;
        sqlite3_stmt* _statement;
    };

    /// Opens (read-write: creating) the file at `path`; an error names the file and the fault.
    /// Waits up to `busyMilliseconds` for a lock another connection holds.
    static Result<std::unique_ptr<SqliteDatabase>> open(const std::string& path, Access access, int busyMilliseconds = 5000);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    /// Runs SQL without parameters (schema, pragmas, transactions).
    VoidResult execute(std::string_view sql);
    Result<Statement> prepare(std::string_view sql);
    /// The single integer the SQL gives (a pragma, a count); an error for none.
    Result<std::int64_t> integerOf(std::string_view sql);
    /// Makes the statement running on another thread stop soon with an error; a statement
    /// started later runs normally. Any thread, while the connection is open.
    void interrupt() noexcept;
    /// The error of the last failed call, naming the file.
    Error lastError(std::string_view doing) const;
    const std::string& path() const noexcept { return _path; }

private:
    SqliteDatabase(sqlite3* handle, std::string path) : _handle(handle), _path(std::move(path)) {}
    sqlite3* _handle;
    std::string _path;
};

}  // namespace platform
