#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/SqliteDatabase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// The music library's index file: an SQLite database in WAL mode, made and checked here. A
/// file that is damaged, or that some other program made, is moved aside with one log line and
/// a new index is built in its place; an index of an older schema is dropped and rebuilt, since
/// everything in it can be read again from the files. One writer connection
/// (MusicLibraryIndexWriter) and any number of readers (MusicLibraryIndexReader) use it at once.
/// Any thread but the render thread; blocks on the file.
class PLATFORM_API MusicLibraryIndex {
public:
    /// Raised whenever the tables change in a way older builds cannot read.
    static constexpr std::int64_t kSchemaVersion = 1;
    /// Marks the file as ours ("quib" in ASCII).
    static constexpr std::int64_t kApplicationID = 0x71756962;

    /// "Music Library.sqlite" in the container's `Library/Caches`.
    static std::string defaultPath();
    /// The name a damaged or foreign file is moved to: the path with ".damaged" added.
    static std::string asidePath(const std::string& path);

    /// Makes the file at `path` ready for use and gives the connection that may write to it.
    /// An error only when no index can be made there at all (no folder, no space).
    static Result<std::unique_ptr<SqliteDatabase>> prepare(const std::string& path);
    /// The complete check prepare() leaves out, since it reads every page and tokenizes every
    /// row (about a second for a large library): each table agrees with its indexes and the
    /// search table with the items. An error says what is wrong.
    static VoidResult verify(SqliteDatabase& database);
    /// Moves the file at `path`, which failed verify() and has no open connection, aside (one
    /// log line) and prepares a new index in its place.
    static Result<std::unique_ptr<SqliteDatabase>> replace(const std::string& path, const std::string& why);
};

}  // namespace platform
