/*
 * Queues additions and removals of records and playlists handed over by other threads and writes
 * them to the SQLite index on one thread of its own. The public calls append under _lock and
 * notify; run() first settles the index check, then moves changes out in their order, and
 * writeBatch() puts each batch into one transaction. _submitted and _written count the changes on
 * either side of the queue, which lets a caller wait for its own. The thread and the waiting
 * callers share one condition variable, so each tests its own condition and notifications go to
 * all.
 */
#include "Platform/Media/MusicLibraryIndexWriter.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"
#include "Platform/Media/MusicLibraryIndex.h"
#include "Platform/Media/SqliteDatabase.h"

namespace platform {
namespace {

// The update list leaves out added, so a row that is already there keeps its first date while its
// other columns take the new values. The numbers ?1 to ?22 must match the bind calls in
// writeRecord().
constexpr const char* kUpsertItem = R"SQL(
INSERT INTO items (id, root, path, size, modified, media_type, title, artist, album, album_artist, genre, composer, grouping,
                   comments, year, track, disc, duration, bit_rate, sample_rate, added, folded)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)
ON CONFLICT (id) DO UPDATE SET root = excluded.root, path = excluded.path, size = excluded.size, modified = excluded.modified,
    media_type = excluded.media_type, title = excluded.title, artist = excluded.artist, album = excluded.album,
    album_artist = excluded.album_artist, genre = excluded.genre, composer = excluded.composer, grouping = excluded.grouping,
    comments = excluded.comments, year = excluded.year, track = excluded.track, disc = excluded.disc,
    duration = excluded.duration, bit_rate = excluded.bit_rate, sample_rate = excluded.sample_rate, folded = excluded.folded
)SQL";

/// The statements of one batch, prepared once per transaction.
struct Statements {
    SqliteDatabase::Statement upsertItem;
    SqliteDatabase::Statement removeItem;
    SqliteDatabase::Statement upsertPlaylist;
    SqliteDatabase::Statement clearEntries;
    SqliteDatabase::Statement addEntry;
    SqliteDatabase::Statement removePlaylist;
    // The search table follows the items by hand: triggers never run (see SqliteDatabase).
    SqliteDatabase::Statement oldText;
    SqliteDatabase::Statement forgetText;
    SqliteDatabase::Statement addText;
};

Result<Statements> prepareStatements(SqliteDatabase& database)
{
    Result<SqliteDatabase::Statement> upsertItem = database.prepare(kUpsertItem);
    Result<SqliteDatabase::Statement> removeItem = database.prepare("DELETE FROM items WHERE id = ?");
    Result<SqliteDatabase::Statement> upsertPlaylist = database.prepare(
        "INSERT INTO playlists (id, path, name, modified) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT (id) DO UPDATE SET path = excluded.path, name = excluded.name, modified = excluded.modified");
    Result<SqliteDatabase::Statement> clearEntries = database.prepare("DELETE FROM playlist_entries WHERE playlist = ?");
    Result<SqliteDatabase::Statement> addEntry = database.prepare("INSERT INTO playlist_entries (playlist, position, item) VALUES (?, ?, ?)");
    Result<SqliteDatabase::Statement> removePlaylist = database.prepare("DELETE FROM playlists WHERE id = ?");
    Result<SqliteDatabase::Statement> oldText = database.prepare("SELECT folded FROM items WHERE id = ?");
    // The FTS5 'delete' command needs the very text that was indexed for the row, because it works
    // out from that text which entries to take out; another text would leave stale entries behind.
    Result<SqliteDatabase::Statement> forgetText = database.prepare("INSERT INTO item_text (item_text, rowid, folded) VALUES ('delete', ?, ?)");
    Result<SqliteDatabase::Statement> addText = database.prepare("INSERT INTO item_text (rowid, folded) VALUES (?, ?)");
    for (const auto* prepared : {&upsertItem, &removeItem, &upsertPlaylist, &clearEntries, &addEntry, &removePlaylist, &oldText, &forgetText, &addText})
        if (!*prepared) return prepared->error();
    return Statements{std::move(*upsertItem), std::move(*removeItem), std::move(*upsertPlaylist), std::move(*clearEntries),
                      std::move(*addEntry), std::move(*removePlaylist), std::move(*oldText), std::move(*forgetText), std::move(*addText)};
}

// SQLite integers are signed, so the identifier keeps its 64 bits but can turn negative:
// 0xFFFFFFFFFFFFFFFF is stored as -1. Items, search text and playlist entries use the same form
// and so agree.
std::int64_t signedID(std::uint64_t persistentID) { return static_cast<std::int64_t>(persistentID); }

/// Takes the item's text out of the search table, when the item is there.
VoidResult forgetText(Statements& statements, std::int64_t id)
{
    statements.oldText.bind(1, id);
    Result<bool> row = statements.oldText.step();
    if (!row) return row.error();
    // The text is copied out before the reset, since SQLite keeps a column's text only until the
    // statement is stepped or reset. A missing row is no error: a new item has nothing to take
    // out.
    const std::string folded = *row ? statements.oldText.text(0) : std::string();
    const bool found = *row;
    statements.oldText.reset();
    if (!found) return {};
    statements.forgetText.bind(1, id).bind(2, std::string_view(folded));
    return statements.forgetText.run();
}

VoidResult writeRecord(Statements& statements, const MusicLibraryRecord& record)
{
    const MusicFileTags& tags = record.tags;
    const std::string folded = record.searchText();
    // This must come before the upsert, which overwrites the folded text that forgetText() reads
    // from the items row. A record written twice in one batch works too: the second pass reads the
    // row the first one left in the same transaction.
    if (VoidResult done = forgetText(statements, signedID(record.persistentID)); !done) return done;
    statements.upsertItem.bind(1, signedID(record.persistentID))
        .bind(2, static_cast<std::int64_t>(record.root))
        .bind(3, std::string_view(record.relativePath))
        .bind(4, record.fileSize)
        .bind(5, record.modificationTime)
        .bind(6, static_cast<std::int64_t>(record.mediaType))
        .bind(7, tags.title)
        .bind(8, tags.artist)
        .bind(9, tags.albumTitle)
        .bind(10, tags.albumArtist)
        .bind(11, tags.genre)
        .bind(12, tags.composer)
        .bind(13, tags.grouping)
        .bind(14, tags.comments)
        .bind(15, tags.year)
        .bind(16, tags.trackNumber)
        .bind(17, tags.discNumber)
        .bind(18, tags.durationSeconds)
        .bind(19, tags.bitRate)
        .bind(20, tags.sampleRate)
        .bind(21, record.addedDate)
        .bind(22, std::string_view(folded));
    if (VoidResult done = statements.upsertItem.run(); !done) return done;
    // The search table gets the same string the items row now holds, so the next forgetText() can
    // hand back exactly what was indexed.
    statements.addText.bind(1, signedID(record.persistentID)).bind(2, std::string_view(folded));
    return statements.addText.run();
}

VoidResult writePlaylist(Statements& statements, const MusicLibraryIndexWriter::Playlist& playlist)
{
    const std::int64_t id = signedID(playlist.persistentID);
    statements.upsertPlaylist.bind(1, id).bind(2, std::string_view(playlist.relativePath)).bind(3, std::string_view(playlist.name)).bind(4, playlist.modificationTime);
    if (VoidResult done = statements.upsertPlaylist.run(); !done) return done;
    // The old entries go before the new ones are added, or a playlist cut from five items to three
    // would keep its old positions 3 and 4. Positions count from 0, so an item listed twice gets
    // two rows.
    statements.clearEntries.bind(1, id);
    if (VoidResult done = statements.clearEntries.run(); !done) return done;
    std::int64_t position = 0;
    for (const std::uint64_t item : playlist.items) {
        statements.addEntry.bind(1, id).bind(2, position++).bind(3, signedID(item));
        if (VoidResult done = statements.addEntry.run(); !done) return done;
    }
    return {};
}

}  // namespace

Result<std::unique_ptr<MusicLibraryIndexWriter>> MusicLibraryIndexWriter::start(const std::string& path, CommitHandler committed)
{
    Result<std::unique_ptr<SqliteDatabase>> database = MusicLibraryIndex::prepare(path);
    if (!database) return database.error();
    return std::unique_ptr<MusicLibraryIndexWriter>(new MusicLibraryIndexWriter(path, std::move(*database), std::move(committed)));
}

MusicLibraryIndexWriter::MusicLibraryIndexWriter(std::string path, std::unique_ptr<SqliteDatabase> database, CommitHandler committed)
    : _path(std::move(path)), _database(std::move(database)), _committed(std::move(committed))
{
    _thread = std::make_unique<Thread>("MusicLibraryIndexWriter", [this] { run(); });
}

MusicLibraryIndexWriter::~MusicLibraryIndexWriter()
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        _stopping = true;
    }
    _changed.notify_all();
    // The thread goes first, while the lock, the queue and the database that run() uses still
    // exist. run() returns only once the queue is empty, so changes already handed over are still
    // processed.
    _thread.reset();
}

void MusicLibraryIndexWriter::write(MusicLibraryRecord record) { enqueue(std::move(record)); }

void MusicLibraryIndexWriter::remove(std::uint64_t persistentID) { enqueue(Removal{persistentID, false}); }

void MusicLibraryIndexWriter::write(Playlist playlist) { enqueue(std::move(playlist)); }

void MusicLibraryIndexWriter::removePlaylist(std::uint64_t persistentID) { enqueue(Removal{persistentID, true}); }

void MusicLibraryIndexWriter::enqueue(Change change)
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        _queue.push_back(std::move(change));
        ++_submitted;
    }
    _changed.notify_all();
}

void MusicLibraryIndexWriter::waitUntilWritten()
{
    std::unique_lock<std::mutex> held(_lock);
    // The target is fixed at the call, so changes queued later do not prolong the wait. With 5
    // submitted and 3 written it returns once _written reaches 5; this works because the queue is
    // emptied in the order it was filled.
    const std::uint64_t target = _submitted;
    _changed.wait(held, [&] { return _written >= target; });
}

bool MusicLibraryIndexWriter::waitUntilChecked()
{
    std::unique_lock<std::mutex> held(_lock);
    _checkWanted = true;
    _changed.notify_all();
    _changed.wait(held, [this] { return _checked; });
    return _replaced;
}

void MusicLibraryIndexWriter::skipCheck()
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        _checkSkipped = true;
        // _checking is true only while checkIndex() is verifying, and it is cleared under this
        // same lock before the database can be dropped, so the pointer is valid here.
        if (_checking) _database->interrupt();
    }
    _changed.notify_all();
}

bool MusicLibraryIndexWriter::checkIndex()
{
    {
        const std::lock_guard<std::mutex> held(_lock);
        if (_checkSkipped) return false;
        _checking = true;
    }
    VoidResult sound = MusicLibraryIndex::verify(*_database);
    {
        const std::lock_guard<std::mutex> held(_lock);
        _checking = false;
        // A check cut short says nothing about the index.
        if (_checkSkipped) return false;
    }
    if (sound) return false;
    // The damaged database is closed before another takes its place. If none can be made,
    // _database stays null and writeBatch() drops each later batch with a log line; the result is
    // true either way.
    _database.reset();
    Result<std::unique_ptr<SqliteDatabase>> fresh = MusicLibraryIndex::replace(_path, "is damaged (" + sound.error().description() + ")");
    if (fresh) _database = std::move(*fresh);
    else log("Error: %s", fresh.error().description().c_str());
    return true;
}

void MusicLibraryIndexWriter::run()
{
    {
        std::unique_lock<std::mutex> held(_lock);
        // The thread idles until a caller asks for the check, a change arrives, the check is
        // skipped or the owner stops. Stopping with an empty queue ends it without a check; with
        // changes queued it goes on and writes them.
        _changed.wait(held, [this] { return _stopping || _checkWanted || _checkSkipped || !_queue.empty(); });
        if (_stopping && _queue.empty()) return;
    }
    const bool replaced = checkIndex();
    {
        const std::lock_guard<std::mutex> held(_lock);
        _checked = true;
        _replaced = replaced;
    }
    _changed.notify_all();
    for (;;) {
        std::deque<Change> batch;
        {
            std::unique_lock<std::mutex> held(_lock);
            _changed.wait(held, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return;
            // Changes are moved out under the lock but written without it, so callers can go on
            // queueing. 4500 waiting changes become batches of 2000, 2000 and 500.
            while (!_queue.empty() && batch.size() < kBatchSize) {
                batch.push_back(std::move(_queue.front()));
                _queue.pop_front();
            }
        }
        const std::size_t count = batch.size();
        writeBatch(batch);
        {
            const std::lock_guard<std::mutex> held(_lock);
            // Dropped changes count as well, so waitUntilWritten() returns after a failure instead
            // of blocking forever. The count is published before the handler is called, so a
            // waiter may go on before the handler has run.
            _written += count;
        }
        _changed.notify_all();
        if (_committed) _committed(count);
    }
}

void MusicLibraryIndexWriter::writeBatch(std::deque<Change>& batch)
{
    if (!_database) {
        log("Error: there is no music library index at %s; %d changes were dropped", _path.c_str(), static_cast<int>(batch.size()));
        return;
    }
    Result<Statements> statements = prepareStatements(*_database);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a competing writer is met here and not
    // halfway through the batch. The first error ends the loop and skips COMMIT; if preparing
    // failed, no transaction was opened and the ROLLBACK result is ignored.
    VoidResult done = statements ? _database->execute("BEGIN IMMEDIATE") : VoidResult(statements.error());
    for (auto change = batch.begin(); done && change != batch.end(); ++change) {
        if (const auto* record = std::get_if<MusicLibraryRecord>(&*change)) {
            done = writeRecord(*statements, *record);
        } else if (const auto* playlist = std::get_if<Playlist>(&*change)) {
            done = writePlaylist(*statements, *playlist);
        } else {
            const Removal& removal = std::get<Removal>(*change);
            // The text goes first, because forgetText() reads it from the row that is deleted
            // next. Playlists have no text in the search table.
            if (!removal.playlist) done = forgetText(*statements, signedID(removal.persistentID));
            SqliteDatabase::Statement& statement = removal.playlist ? statements->removePlaylist : statements->removeItem;
            statement.bind(1, signedID(removal.persistentID));
            if (done) done = statement.run();
        }
    }
    if (done) done = _database->execute("COMMIT");
    if (!done) {
        // Nothing half-written stays: the whole batch goes, and the next scan offers it again.
        log("Error: %s; %d changes to the music library index were dropped", done.error().description().c_str(),
            static_cast<int>(batch.size()));
        (void)_database->execute("ROLLBACK");
    }
}

}  // namespace platform
