/*
 * Wraps SQLite connections and prepared statements in owning types that report failures as
 * results. A connection comes from open, which applies its settings before anyone can run SQL on
 * it; prepare then hands out statements that are bound, stepped and read, or driven to the end by
 * run. Each statement points back to its database for error texts, so the database must outlive
 * its use. Parameters count from 1, columns from 0.
 */
#include "Platform/Media/SqliteDatabase.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

constexpr const char* kDomain = "SqliteDatabase";

// Once per process, before the first connection: SQLite's whole heap stays below
// SqliteDatabase::kHeapLimitBytes, so a damaged file that states a huge structure fails with
// SQLITE_NOMEM instead of taking a gigabyte.
void limitTheHeap()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_hard_heap_limit64(SqliteDatabase::kHeapLimitBytes); });
}

}  // namespace

// The source is left with a null statement, which SQLite finalizes as a no-op, so the real one is
// finalized once.
SqliteDatabase::Statement::Statement(Statement&& other) noexcept
    : _database(other._database), _statement(std::exchange(other._statement, nullptr))
{
}

SqliteDatabase::Statement& SqliteDatabase::Statement::operator=(Statement&& other) noexcept
{
    // Without this check, moving a statement onto itself would finalize it and then keep the dead
    // pointer.
    if (this != &other) {
        sqlite3_finalize(_statement);
        _database = other._database;
        _statement = std::exchange(other._statement, nullptr);
    }
    return *this;
}

SqliteDatabase::Statement::~Statement() { sqlite3_finalize(_statement); }

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(_statement, index, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, double value)
{
    sqlite3_bind_double(_statement, index, value);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller's view may end
    // right after the call.
    sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bindNull(int index)
{
    sqlite3_bind_null(_statement, index);
    return *this;
}

SqliteDatabase::Statement& SqliteDatabase::Statement::bind(int index, const std::optional<std::string>& text)
{
    return text ? bind(index, std::string_view(*text)) : bindNull(index);
}

// True means a row is ready, and its columns hold only until the next step or reset; false means
// the statement is done.
Result<bool> SqliteDatabase::Statement::step()
{
    const int stepped = sqlite3_step(_statement);
    if (stepped == SQLITE_ROW) return true;
    if (stepped == SQLITE_DONE) return false;
    return _database->lastError("reading");
}

// For statements whose rows do not matter: any rows are stepped over. After success the statement
// is reset and can be bound and run again.
VoidResult SqliteDatabase::Statement::run()
{
    for (;;) {
        Result<bool> row = step();
        if (!row) return row.error();
        if (!*row) break;
    }
    reset();
    return {};
}

void SqliteDatabase::Statement::reset()
{
    sqlite3_reset(_statement);
    // sqlite3_reset alone keeps the old values; once cleared, a parameter that is not bound again
    // reads as NULL.
    sqlite3_clear_bindings(_statement);
}

std::int64_t SqliteDatabase::Statement::integer(int column) const { return sqlite3_column_int64(_statement, column); }

double SqliteDatabase::Statement::real(int column) const { return sqlite3_column_double(_statement, column); }

std::string SqliteDatabase::Statement::text(int column) const
{
    // Fetched before the byte count, because this call may convert the value to UTF-8 and the
    // count must be that of the converted text. Using the count also keeps text with embedded NUL
    // characters whole.
    const unsigned char* text = sqlite3_column_text(_statement, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(_statement, column)));
}

// Tells NULL from the 0 or empty string that the readers return for it. Ask before reading the
// column, as a conversion leaves its type undefined.
bool SqliteDatabase::Statement::isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }

Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::open(const std::string& path, Access access, int busyMilliseconds)
{
    limitTheHeap();
    sqlite3* handle = nullptr;
    // NOMUTEX drops SQLite's own locking of the connection, so the callers must keep it, and its
    // statements, to one thread at a time.
    const int flags = (access == Access::readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after the message is read. Only when none could be allocated is the text made from the
        // code.
        Error error(kDomain, opened, path + ": cannot open the database (" + (handle ? sqlite3_errmsg(handle) : sqlite3_errstr(opened)) + ")");
        sqlite3_close(handle);
        return error;
    }
    sqlite3_extended_result_codes(handle, 1);
    // A file from outside may carry triggers and views: none of them runs, the schema gets no
    // functions with side effects, and nothing writes to the file's structure directly.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A locked database is retried for up to this long before a call fails as busy; zero or less
    // fails at once.
    sqlite3_busy_timeout(handle, busyMilliseconds);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(handle, path));
}

// With close_v2 the connection lingers until its last statement is finalized, so a Statement may
// be destroyed after the database. It must not be stepped by then, since a failure there reads
// _database.
SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(_handle); }

VoidResult SqliteDatabase::execute(std::string_view sql)
{
    // sqlite3_exec needs a terminated string, which a view does not promise. The text may hold
    // several statements; the first failure stops the rest.
    const std::string text(sql);
    if (sqlite3_exec(_handle, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return lastError("writing");
    return {};
}

Result<SqliteDatabase::Statement> SqliteDatabase::prepare(std::string_view sql)
{
    sqlite3_stmt* statement = nullptr;
    // Compiles only the first statement in the text, as no tail pointer is passed. PERSISTENT
    // tells SQLite that the statement will be kept and reused.
    if (sqlite3_prepare_v3(_handle, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        return lastError("preparing a statement for");
    return Statement(*this, statement);
}

Result<std::int64_t> SqliteDatabase::integerOf(std::string_view sql)
{
    Result<Statement> statement = prepare(sql);
    if (!statement) return statement.error();
    Result<bool> row = statement->step();
    if (!row) return row.error();
    // The step itself succeeded, so the connection has no error to report and one is made here.
    if (!*row) return Error(kDomain, SQLITE_ERROR, _path + ": no value for " + std::string(sql));
    return statement->integer(0);
}

// May be called from another thread while the connection is open; a running statement then fails
// with SQLITE_INTERRUPT, which reaches its caller as an error.
void SqliteDatabase::interrupt() noexcept { sqlite3_interrupt(_handle); }

Error SqliteDatabase::lastError(std::string_view doing) const
{
    // Code and message describe the latest call on the handle, so this must come before any
    // further call on it.
    return Error(kDomain, sqlite3_extended_errcode(_handle), _path + ": " + std::string(doing) + " the database failed (" + sqlite3_errmsg(_handle) + ")");
}


}  // namespace platform
