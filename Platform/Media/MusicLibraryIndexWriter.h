#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"
#include "Platform/Media/MusicLibraryIndexReader.h"
#include "Platform/Media/MusicLibraryRecord.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

namespace platform {

class SqliteDatabase;
class Thread;

/// The one writer of the music library index: changes handed over from any thread are written
/// on its own thread, in transactions of up to `kBatchSize` changes, so a scan of a large
/// library costs few commits. After each commit it tells the commit handler (on its thread)
/// how many changes went in. Before its first write, or when waitUntilChecked() asks, the thread
/// runs the index's complete check (MusicLibraryIndex::verify) and replaces an index that fails
/// it; not sooner, as the check reads the whole file and must not slow a start that reads the
/// index first. Made and dropped on one thread; dropping it writes what is queued first.
/// Changes are taken on any thread but the render thread.
class PLATFORM_API MusicLibraryIndexWriter {
public:
    static constexpr std::size_t kBatchSize = 2000;
    using Playlist = MusicLibraryIndexReader::Playlist;
    /// Writer thread: the number of changes the last transaction committed.
    using CommitHandler = std::function<void(std::size_t changes)>;

    /// Prepares the index at `path` (MusicLibraryIndex::prepare) and starts the thread.
    static Result<std::unique_ptr<MusicLibraryIndexWriter>> start(const std::string& path, CommitHandler committed = {});
    ~MusicLibraryIndexWriter();
    MusicLibraryIndexWriter(const MusicLibraryIndexWriter&) = delete;
    MusicLibraryIndexWriter& operator=(const MusicLibraryIndexWriter&) = delete;

    /// Adds or replaces the record with its identifier; a replaced one keeps its added date.
    void write(MusicLibraryRecord record);
    void remove(std::uint64_t persistentID);
    /// Adds or replaces the playlist with its identifier, entries and all.
    void write(Playlist playlist);
    void removePlaylist(std::uint64_t persistentID);
    /// Blocks until every change handed over before the call is committed (or failed).
    void waitUntilWritten();
    /// Starts the complete check if it has not run and blocks until it is done; true when it
    /// found the index damaged and a new, empty one took its place (what was read from the old
    /// one is stale then).
    bool waitUntilChecked();
    /// Ends a complete check that runs or has yet to run, for an owner that stops: the index is
    /// then taken as it is, so waitUntilChecked() returns false at once. Any thread.
    void skipCheck();

private:
    struct Removal {
        std::uint64_t persistentID;
        bool playlist;
    };
    using Change = std::variant<MusicLibraryRecord, Playlist, Removal>;

    MusicLibraryIndexWriter(std::string path, std::unique_ptr<SqliteDatabase> database, CommitHandler committed);
    void enqueue(Change change);
    void run();
    /// Verifies the index and replaces it when damaged; true when it was replaced.
    bool checkIndex();
    /// Writes one batch in one transaction; logs and drops it when the index refuses.
    void writeBatch(std::deque<Change>& batch);

    const std::string _path;
    std::unique_ptr<SqliteDatabase> _database;  // writer thread once it runs; null when no index could be made
    CommitHandler _committed;
    std::mutex _lock;  // guards the queue, the counters, the check's outcome and _stopping
    std::condition_variable _changed;
    std::deque<Change> _queue;
    std::uint64_t _submitted = 0;
    std::uint64_t _written = 0;
    bool _stopping = false;
    bool _checkWanted = false;
    bool _checkSkipped = false;
    bool _checking = false;
    bool _checked = false;
    bool _replaced = false;
    std::unique_ptr<Thread> _thread;
};

}  // namespace platform
