#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/MusicLibraryRecord.h"
#include "Platform/Media/SqliteDatabase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

/// A read connection to the music library index (MusicLibraryIndex made it ready): the records
/// of a root, one record, the facts the scanner compares files with, the playlists, and
/// searches. Every value that comes from a user is bound, never spliced into the SQL. One
/// thread at a time; blocks on the file.
class PLATFORM_API MusicLibraryIndexReader {
public:
    /// What the index knows of a file, to tell whether it changed.
    struct FileState {
        std::uint64_t persistentID = 0;
        std::int64_t fileSize = 0;
        std::int64_t modificationTime = 0;
        double addedDate = 0.0;
    };
    struct Playlist {
        std::uint64_t persistentID = 0;
        /// Inside the music folder.
        std::string relativePath;
        std::string name;
        std::int64_t modificationTime = 0;
        /// In the playlist's order; only entries that are items of the index.
        std::vector<std::uint64_t> items;
    };

    /// A folder of a root whose files a search looks through.
    struct SearchScope {
        MusicLibraryRoot root = MusicLibraryRoot::music;
        /// Inside the root, '/'-separated, no slash at either end; empty for the whole root.
        std::string folder;
    };

    static Result<MusicLibraryIndexReader> open(const std::string& path);

    using RecordVisitor = std::function<void(MusicLibraryRecord&&)>;
    /// A part of the table: its rows by identifier, the lower half of the identifiers' range or
    /// the upper; the lower's records then the upper's come in the order of the whole table.
    enum class Part { whole, lower, upper };

    /// Every record of `root`, in no particular order.
    Result<std::vector<MusicLibraryRecord>> records(MusicLibraryRoot root);
    /// The same handed to `each` one by one as they are read, so a caller that keeps them in a
    /// form of its own never holds the whole list twice.
    VoidResult eachRecord(MusicLibraryRoot root, const RecordVisitor& each, Part part = Part::whole);
    /// The record with that identifier, or none.
    Result<std::optional<MusicLibraryRecord>> record(std::uint64_t persistentID);
    /// The facts of every file of `root`, by path inside it.
    Result<std::unordered_map<std::string, FileState>> fileStates(MusicLibraryRoot root);
    /// Every playlist with its items.
    Result<std::vector<Playlist>> playlists();
    /// The records of `roots` whose folded text holds every word of `text` (split at white
    /// space, folded like the index). A word of three characters or more is looked up in the
    /// trigram index, a shorter one by a pattern with its `%`, `_` and `\` escaped; so every
    /// character of a word is taken literally. No words: no records. At most `limit` records.
    Result<std::vector<MusicLibraryRecord>> search(std::string_view text, const std::vector<MusicLibraryRoot>& roots,
                                                   std::size_t limit = 10000);
    /// The same over the files below the scopes' folders (their folder names bound too).
    Result<std::vector<MusicLibraryRecord>> search(std::string_view text, const std::vector<SearchScope>& scopes,
                                                   std::size_t limit = 10000);
    /// The folded words of `text`, parted by white space and control characters, empty ones left out.
    static std::vector<std::string> searchWords(std::string_view text);

private:
    explicit MusicLibraryIndexReader(std::unique_ptr<SqliteDatabase> database) : _database(std::move(database)) {}
    Result<std::vector<MusicLibraryRecord>> collect(SqliteDatabase::Statement& statement);
    static VoidResult visit(SqliteDatabase::Statement& statement, const RecordVisitor& each);
    Result<SqliteDatabase::Statement> wholeRoot(MusicLibraryRoot root, Part part = Part::whole);
    std::unique_ptr<SqliteDatabase> _database;
};

}  // namespace platform
