/*
 * Answers queries on the music index over one read-only connection. Statements that select whole
 * items go through visit(), which steps them and has recordAt() turn each row into a record;
 * collect() does the same and gathers the records in a list. A search splits its text into folded
 * words, sends the longer ones to the trigram table and the shorter ones to LIKE, and asks for
 * items that match them all. Identifiers are unsigned in the records and signed in the tables, so
 * they are cast in both directions.
 */
#include "Platform/Media/MusicLibraryIndexReader.h"

#include "Platform/Foundation/Predicate.h"

#include <unicode/utf8.h>

namespace platform {
namespace {

// recordAt() reads these by position, from id at 0 to added at 20, so a column added or moved here
// must be changed there too.
constexpr const char* kRecordColumns =
    "id, root, path, size, modified, media_type, title, artist, album, album_artist, genre, composer, grouping, comments, "
    "year, track, disc, duration, bit_rate, sample_rate, added";

/// A whole root is read in row order: through the (root, path) index every row would be a
/// look-up at a random place in the table (seconds at 100,000 rows, page cache or not).
constexpr const char* kWholeRoot = "+root = ?";

std::optional<std::string> optionalText(const SqliteDatabase::Statement& statement, int column)
{
    if (statement.isNull(column)) return std::nullopt;
    return statement.text(column);
}

MusicLibraryRecord recordAt(const SqliteDatabase::Statement& row)
{
    MusicLibraryRecord record;
    // The cast keeps all 64 bits: a stored -1 is the identifier 0xFFFFFFFFFFFFFFFF, and casting
    // that back finds the same row.
    record.persistentID = static_cast<std::uint64_t>(row.integer(0));
    record.root = static_cast<MusicLibraryRoot>(row.integer(1));
    record.relativePath = row.text(2);
    record.fileSize = row.integer(3);
    record.modificationTime = row.integer(4);
    record.mediaType = static_cast<std::uint64_t>(row.integer(5));
    MusicFileTags& tags = record.tags;
    tags.title = optionalText(row, 6);
    tags.artist = optionalText(row, 7);
    tags.albumTitle = optionalText(row, 8);
    tags.albumArtist = optionalText(row, 9);
    tags.genre = optionalText(row, 10);
    tags.composer = optionalText(row, 11);
    tags.grouping = optionalText(row, 12);
    tags.comments = optionalText(row, 13);
    tags.year = row.integer(14);
    tags.trackNumber = row.integer(15);
    tags.discNumber = row.integer(16);
    tags.durationSeconds = row.real(17);
    tags.bitRate = row.integer(18);
    tags.sampleRate = row.integer(19);
    record.addedDate = row.real(20);
    return record;
}

std::size_t characterCount(const std::string& text)
{
    std::size_t count = 0;
    // The macro moves the offset past one whole code point and the loop counts the moves: "äöü" is
    // 6 bytes but 3 characters, enough for a trigram.
    for (int32_t offset = 0; offset < static_cast<int32_t>(text.size()); ++count) U8_FWD_1(text.data(), offset, static_cast<int32_t>(text.size()));
    return count;
}

/// A trigram phrase that stands for the word's characters only: quoted, quotes doubled.
std::string quotedToken(const std::string& word)
{
    // Inside quotes FTS5 takes AND, * or a colon as text, not as query syntax; the word a"bc
    // becomes "a""bc".
    std::string token = "\"";
    for (const char c : word) {
        if (c == '"') token += '"';
        token += c;
    }
    return token + "\"";
}

/// A LIKE pattern that finds the word anywhere, its wildcards and the escape taken literally.
std::string containsPattern(const std::string& word)
{
    // The word 50% becomes %50\%%; the backslash works only with the ESCAPE clause that search()
    // adds.
    std::string pattern = "%";
    for (const char c : word) {
        if (c == '%' || c == '_' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

}  // namespace

Result<MusicLibraryIndexReader> MusicLibraryIndexReader::open(const std::string& path)
{
    Result<std::unique_ptr<SqliteDatabase>> database = SqliteDatabase::open(path, SqliteDatabase::Access::readOnly);
    if (!database) return database.error();
    return MusicLibraryIndexReader(std::move(*database));
}

Result<std::vector<MusicLibraryRecord>> MusicLibraryIndexReader::collect(SqliteDatabase::Statement& statement)
{
    std::vector<MusicLibraryRecord> records;
    if (VoidResult done = visit(statement, [&](MusicLibraryRecord&& record) { records.push_back(std::move(record)); }); !done) return done.error();
    return records;
}

// Expects a statement with its parameters bound. Records reach `each` as they are read, so when a
// later step fails the earlier ones have already been handed over.
VoidResult MusicLibraryIndexReader::visit(SqliteDatabase::Statement& statement, const RecordVisitor& each)
{
    for (;;) {
        Result<bool> row = statement.step();
        if (!row) return row.error();
        if (!*row) return {};
        each(recordAt(statement));
    }
}

Result<std::vector<MusicLibraryRecord>> MusicLibraryIndexReader::records(MusicLibraryRoot root)
{
    Result<SqliteDatabase::Statement> statement = wholeRoot(root);
    if (!statement) return statement.error();
    return collect(*statement);
}

VoidResult MusicLibraryIndexReader::eachRecord(MusicLibraryRoot root, const RecordVisitor& each, Part part)
{
    Result<SqliteDatabase::Statement> statement = wholeRoot(root, part);
    if (!statement) return statement.error();
    return visit(*statement, each);
}

// The lower and upper parts share no row and together make the whole root: id -5 is in the lower,
// 0 in the upper. The statement comes back bound and ready to step, or as the error of its
// preparation.
Result<SqliteDatabase::Statement> MusicLibraryIndexReader::wholeRoot(MusicLibraryRoot root, Part part)
{
    // Identifiers are stored as signed numbers: the lower half of their range is below 0.
    const char* range = part == Part::lower ? " AND id < 0" : part == Part::upper ? " AND id >= 0" : "";
    Result<SqliteDatabase::Statement> statement =
        _database->prepare(std::string("SELECT ") + kRecordColumns + " FROM items WHERE " + kWholeRoot + range);
    if (statement) statement->bind(1, static_cast<std::int64_t>(root));
    return statement;
}

Result<std::optional<MusicLibraryRecord>> MusicLibraryIndexReader::record(std::uint64_t persistentID)
{
    Result<SqliteDatabase::Statement> statement = _database->prepare(std::string("SELECT ") + kRecordColumns + " FROM items WHERE id = ?");
    if (!statement) return statement.error();
    statement->bind(1, static_cast<std::int64_t>(persistentID));
    Result<std::vector<MusicLibraryRecord>> found = collect(*statement);
    if (!found) return found.error();
    // An unknown identifier is an empty optional, not an error; id is the primary key, so there is
    // at most one row.
    if (found->empty()) return std::optional<MusicLibraryRecord>();
    return std::optional<MusicLibraryRecord>(std::move(found->front()));
}

Result<std::unordered_map<std::string, MusicLibraryIndexReader::FileState>> MusicLibraryIndexReader::fileStates(MusicLibraryRoot root)
{
    Result<SqliteDatabase::Statement> statement = _database->prepare(std::string("SELECT path, id, size, modified, added FROM items WHERE ") + kWholeRoot);
    if (!statement) return statement.error();
    statement->bind(1, static_cast<std::int64_t>(root));
    std::unordered_map<std::string, FileState> states;
    for (;;) {
        Result<bool> row = statement->step();
        if (!row) return row.error();
        if (!*row) break;
        states.emplace(statement->text(0), FileState{static_cast<std::uint64_t>(statement->integer(1)), statement->integer(2),
                                                     statement->integer(3), statement->real(4)});
    }
    return states;
}

Result<std::vector<MusicLibraryIndexReader::Playlist>> MusicLibraryIndexReader::playlists()
{
    Result<SqliteDatabase::Statement> lists = _database->prepare("SELECT id, path, name, modified FROM playlists ORDER BY name");
    if (!lists) return lists.error();
    // The join leaves out entries whose item is not in the items table, so a playlist may give
    // fewer items than it has entries; an item listed twice stays twice.
    Result<SqliteDatabase::Statement> entries = _database->prepare(
        "SELECT e.item FROM playlist_entries e JOIN items i ON i.id = e.item WHERE e.playlist = ? ORDER BY e.position");
    if (!entries) return entries.error();
    std::vector<Playlist> playlists;
    for (;;) {
        Result<bool> row = lists->step();
        if (!row) return row.error();
        if (!*row) break;
        playlists.push_back({static_cast<std::uint64_t>(lists->integer(0)), lists->text(1), lists->text(2), lists->integer(3), {}});
    }
    for (Playlist& playlist : playlists) {
        // SQLite takes new bindings only on a statement that has been reset, and this one has been
        // stepped for the playlist before.
        entries->reset();
        entries->bind(1, static_cast<std::int64_t>(playlist.persistentID));
        for (;;) {
            Result<bool> row = entries->step();
            if (!row) return row.error();
            if (!*row) break;
            playlist.items.push_back(static_cast<std::uint64_t>(entries->integer(0)));
        }
    }
    return playlists;
}

std::vector<std::string> MusicLibraryIndexReader::searchWords(std::string_view text)
{
    // White space and every other control character (a NUL, pasted with a term) part words:
    // no word carries one into the search table's query, whose parser would stop at a NUL.
    const auto parts = [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; };
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !parts(text[end])) ++end;
        // Separators in a row give no word: for ab and cd with two spaces between them the passes
        // cover 0 to 2, 3 to 3 and 4 to 6, and the empty one is skipped.
        if (end > start) {
            std::string folded = Predicate::foldedForComparison(text.substr(start, end - start));
            if (!folded.empty()) words.push_back(std::move(folded));
        }
        start = end + 1;
    }
    return words;
}

Result<std::vector<MusicLibraryRecord>> MusicLibraryIndexReader::search(std::string_view text, const std::vector<MusicLibraryRoot>& roots,
                                                                        std::size_t limit)
{
    std::vector<SearchScope> scopes;
    for (const MusicLibraryRoot root : roots) scopes.push_back({root, {}});
    return search(text, scopes, limit);
}

Result<std::vector<MusicLibraryRecord>> MusicLibraryIndexReader::search(std::string_view text, const std::vector<SearchScope>& scopes,
                                                                        std::size_t limit)
{
    const std::vector<std::string> words = searchWords(text);
    // Without words there is nothing to look for, and without scopes the SQL would hold an empty
    // pair of brackets, which SQLite refuses.
    if (words.empty() || scopes.empty()) return std::vector<MusicLibraryRecord>();
    std::string phrase;
    std::vector<std::string> patterns;
    for (const std::string& word : words) {
        // The trigram table holds runs of three characters, so a shorter word would find nothing
        // there and is matched with LIKE against the folded text. For "ab love", "love" goes into
        // the phrase and "ab" becomes a pattern. Quoted words with a space between them must all
        // match.
        if (characterCount(word) >= 3) {
            if (!phrase.empty()) phrase += ' ';
            phrase += quotedToken(word);
        } else {
            patterns.push_back(containsPattern(word));
        }
    }
    // Only fixed fragments and placeholders go into the SQL text. A scope's folder is matched
    // as a leading part of the path, so no character of its name is a pattern. With a phrase
    // the rows come from the search table by id: "+root" keeps SQLite from walking every row
    // of the root's index instead (ten times slower at 100,000 rows).
    const std::string root = phrase.empty() ? "root = ?" : "+root = ?";
    // The brackets hold the OR of the scopes together; without them the AND conditions below would
    // bind to the last scope only.
    std::string sql = std::string("SELECT ") + kRecordColumns + " FROM items WHERE (";
    for (std::size_t i = 0; i < scopes.size(); ++i) {
        if (i) sql += " OR ";
        sql += scopes[i].folder.empty() ? root : "(" + root + " AND substr(path, 1, length(?)) = ?)";
    }
    sql += ")";
    if (!phrase.empty()) sql += " AND id IN (SELECT rowid FROM item_text WHERE item_text MATCH ?)";
    for (std::size_t i = 0; i < patterns.size(); ++i) sql += " AND folded LIKE ? ESCAPE '\\'";
    sql += " LIMIT ?";
    Result<SqliteDatabase::Statement> statement = _database->prepare(sql);
    if (!statement) return statement.error();
    // Values must be bound in the order their placeholders were written above. For a whole root
    // and then a folder "Rock", with one long and one short word, 1 is the first root, 2 the
    // second, 3 and 4 are "Rock/", 5 is the phrase, 6 the pattern and 7 the limit.
    int parameter = 1;
    for (const SearchScope& scope : scopes) {
        statement->bind(parameter++, static_cast<std::int64_t>(scope.root));
        if (scope.folder.empty()) continue;
        // The slash ends the folder's name, so "Rock" takes in "Rock/a.mp3" but not
        // "Rockabilly/a.mp3".
        const std::string prefix = scope.folder + '/';
        statement->bind(parameter++, std::string_view(prefix));
        statement->bind(parameter++, std::string_view(prefix));
    }
    if (!phrase.empty()) statement->bind(parameter++, std::string_view(phrase));
    for (const std::string& pattern : patterns) statement->bind(parameter++, std::string_view(pattern));
    // SQLite reads a negative limit as none, so the largest 64-bit std::size_t, cast to -1, gives
    // every match.
    statement->bind(parameter, static_cast<std::int64_t>(limit));
    return collect(*statement);
}

}  // namespace platform
