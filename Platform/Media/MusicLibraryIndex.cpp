#include "Platform/Media/MusicLibraryIndex.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/Log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS items (
    id INTEGER PRIMARY KEY,
    root INTEGER NOT NULL,
    path TEXT NOT NULL,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    media_type INTEGER NOT NULL,
    title TEXT, artist TEXT, album TEXT, album_artist TEXT, genre TEXT, composer TEXT, grouping TEXT, comments TEXT,
    year INTEGER NOT NULL DEFAULT 0, track INTEGER NOT NULL DEFAULT 0, disc INTEGER NOT NULL DEFAULT 0,
    duration REAL NOT NULL DEFAULT 0, bit_rate INTEGER NOT NULL DEFAULT 0, sample_rate INTEGER NOT NULL DEFAULT 0,
    added REAL NOT NULL DEFAULT 0,
    folded TEXT NOT NULL,
    UNIQUE (root, path)
);
CREATE VIRTUAL TABLE IF NOT EXISTS item_text USING fts5(folded, content='items', content_rowid='id', tokenize='trigram');
CREATE TABLE IF NOT EXISTS playlists (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    modified INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS playlist_entries (
    playlist INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    item INTEGER NOT NULL,
    PRIMARY KEY (playlist, position)
);
)SQL";

/// Every column and table the reader and the writer use: a file of the right version whose
/// tables were changed by hand or by damage fails one of these.
constexpr const char* kProbes[] = {
    "SELECT id, root, path, size, modified, media_type, title, artist, album, album_artist, genre, composer, grouping, comments, "
    "year, track, disc, duration, bit_rate, sample_rate, added, folded FROM items WHERE root = -1",
    "SELECT rowid FROM item_text WHERE item_text MATCH '\"probe\"' LIMIT 1",
    "SELECT id, path, name, modified FROM playlists LIMIT 1",
    "SELECT playlist, position, item FROM playlist_entries LIMIT 1",
};

VoidResult probe(SqliteDatabase& database)
{
    for (const char* sql : kProbes) {
        Result<SqliteDatabase::Statement> statement = database.prepare(sql);
        if (!statement) return statement.error();
        if (VoidResult done = statement->run(); !done) return done;
    }
    return {};
}

void removeFiles(const std::string& path)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
}

/// Moves the file (and what SQLite keeps beside it) out of the way; a move that fails deletes.
void moveAside(const std::string& path, const std::string& why)
{
    const std::string aside = MusicLibraryIndex::asidePath(path);
    removeFiles(aside);
    std::error_code failed;
    std::filesystem::rename(path, aside, failed);
    removeFiles(path);
    log("Warning: the music library index %s %s; %s, a new one is built", path.c_str(), why.c_str(),
        failed ? "deleted" : ("moved aside to " + aside).c_str());
}

enum class Verdict { usable, aside, rebuild };

/// Whether the file at `database` is our index of this schema, and sound.
Verdict check(SqliteDatabase& database, std::string& why)
{
    Result<std::int64_t> application = database.integerOf("PRAGMA application_id");
    if (!application) {
        why = "is damaged (" + application.error().description() + ")";
        return Verdict::aside;
    }
    Result<std::int64_t> tables = database.integerOf("SELECT count(*) FROM sqlite_schema");
    if (!tables) {
        why = "is damaged (" + tables.error().description() + ")";
        return Verdict::aside;
    }
    if (*tables == 0) return Verdict::usable;  // empty: ours to fill
    if (*application != MusicLibraryIndex::kApplicationID) {
        why = "was made by another program";
        return Verdict::aside;
    }
    Result<std::int64_t> version = database.integerOf("PRAGMA user_version");
    if (!version || *version != MusicLibraryIndex::kSchemaVersion) return Verdict::rebuild;
    // Only the tables a start reads: the search tables, two thirds of a large file, wait for
    // the writer's complete check (verify), which covers every page.
    for (const char* pragma : {"PRAGMA quick_check(items)", "PRAGMA quick_check(playlists)", "PRAGMA quick_check(playlist_entries)"}) {
        Result<SqliteDatabase::Statement> quickCheck = database.prepare(pragma);
        if (!quickCheck) {
            why = "is damaged (" + quickCheck.error().description() + ")";
            return Verdict::aside;
        }
        Result<bool> row = quickCheck->step();
        if (!row || !*row || quickCheck->text(0) != "ok") {
            why = "is damaged (" + (row ? std::string("its check failed") : row.error().description()) + ")";
            return Verdict::aside;
        }
    }
    return Verdict::usable;
}

VoidResult makeSchema(SqliteDatabase& database)
{
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
        if (VoidResult done = database.execute(pragma); !done) return done;
    }
    if (VoidResult done = database.execute(kSchema); !done) return done;
    if (VoidResult done = database.execute("PRAGMA application_id=" + std::to_string(MusicLibraryIndex::kApplicationID)); !done) return done;
    return database.execute("PRAGMA user_version=" + std::to_string(MusicLibraryIndex::kSchemaVersion));
}

/// The first line integrity_check gives: "ok", or the first fault it found.
Result<std::string> integrityVerdict(SqliteDatabase& database)
{
    Result<SqliteDatabase::Statement> statement = database.prepare("PRAGMA integrity_check(1)");
    if (!statement) return statement.error();
    Result<bool> row = statement->step();
    if (!row) return row.error();
    return *row ? statement->text(0) : std::string("no verdict");
}

}  // namespace

std::string MusicLibraryIndex::defaultPath() { return ApplicationContainer::cachesFolder() + "/Music Library.sqlite"; }

std::string MusicLibraryIndex::asidePath(const std::string& path) { return path + ".damaged"; }

Result<std::unique_ptr<SqliteDatabase>> MusicLibraryIndex::prepare(const std::string& path)
{
    // Two rounds at most: the file as found, then a new one in its place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Result<std::unique_ptr<SqliteDatabase>> opened = SqliteDatabase::open(path, SqliteDatabase::Access::readWrite);
        if (!opened) {
            if (attempt == 1) return opened.error();
            moveAside(path, "cannot be opened (" + opened.error().description() + ")");
            continue;
        }
        std::unique_ptr<SqliteDatabase> database = std::move(*opened);
        std::string why;
        const Verdict verdict = check(*database, why);
        if (verdict == Verdict::usable) {
            VoidResult made = makeSchema(*database);
            if (made) made = probe(*database);
            if (made) return database;
            if (attempt == 1) return made.error();
            why = "is damaged (" + made.error().description() + ")";
        }
        database.reset();
        if (verdict == Verdict::rebuild) {
            log("Warning: the music library index %s has an older layout; it is built anew", path.c_str());
            removeFiles(path);
        } else {
            moveAside(path, why);
        }
    }
    return Error("MusicLibraryIndex", 1, path + ": no index can be made");
}

VoidResult MusicLibraryIndex::verify(SqliteDatabase& database)
{
    // quick_check (in prepare) reads only the tables a start reads and skips whether each index
    // holds exactly its table's rows; a search or a sorted read through such an index fails later.
    Result<std::string> verdict = integrityVerdict(database);
    if (!verdict) return verdict.error();
    if (*verdict != "ok") return Error("MusicLibraryIndex", 2, "its check failed: " + *verdict);
    // Rank 1 also compares the search table with the items it was made from.
    return database.execute("INSERT INTO item_text (item_text, rank) VALUES ('integrity-check', 1)");
}

Result<std::unique_ptr<SqliteDatabase>> MusicLibraryIndex::replace(const std::string& path, const std::string& why)
{
    moveAside(path, why);
    return prepare(path);
}

}  // namespace platform
