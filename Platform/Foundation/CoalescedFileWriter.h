#pragma once
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Thread;

/// One file a store keeps: where it lies and all that it holds.
struct FileContents {
    std::string path;
    Data bytes;
};

/// Keeps a store's files in step with the store without writing on every change: a change is
/// only noted, and at most `kDelay` after the first change of a burst the store's contents are
/// taken and written on the writer's own thread, each file atomically (FileManager's
/// writeAtomically, its folder made when missing), so a crash loses at most the last second. A
/// failed write keeps the change pending, is reported once and retried with the newest contents
/// every `kRetryDelay`; `flush` writes at once.
///
/// A store that is safe from any thread has its contents taken on the writer thread; a model
/// store that lives on the main thread has them taken there, through the main queue, and only
/// the writing leaves the main thread. Owned by its store, as its last member, so that its thread
/// stops before anything its contents read goes; what is still pending then is dropped, so a
/// store that must not lose it flushes first (the settings do).
class PLATFORM_API CoalescedFileWriter {
public:
    /// The files as the store holds them now, in the order they are written (none: nothing to
    /// write). An error counts as a failed write. Called on the contents thread.
    using Contents = std::function<Result<std::vector<FileContents>>()>;
    /// Where `Contents` is called: on the writer thread (the store is safe from any thread) or on
    /// the main thread (a model store).
    enum class ContentsThread : std::uint8_t { writer, main };

    /// How long after the first change of a burst its write begins at the latest.
    static constexpr std::chrono::milliseconds kDelay{500};
    /// How long a failed write waits before it is tried again.
    static constexpr std::chrono::seconds kRetryDelay{5};

    /// `what` names the store in the log ("the settings", "the play queue").
    CoalescedFileWriter(std::string what, ContentsThread thread, Contents contents);
    /// Stops the writer thread, waiting for a write under way; drops what is still pending.
    ~CoalescedFileWriter();
    CoalescedFileWriter(const CoalescedFileWriter&) = delete;
    CoalescedFileWriter& operator=(const CoalescedFileWriter&) = delete;

    /// Notes that the store changed. Any thread; never blocks on the file system.
    void noteChange();
    /// Writes the pending changes now; false when that write failed. Blocks on the file system.
    /// On the contents thread (any thread for a store safe from any thread).
    bool flush();
    /// Drops the pending changes, for a store whose files were just removed: nothing is written
    /// until the next change. Waits for a write under way. On the contents thread.
    void discardPendingChanges();
    /// Whether changes are noted that are not on disk yet. Any thread.
    bool hasPendingChanges() const;

private:
    struct State;
    std::shared_ptr<State> _state;
    std::unique_ptr<Thread> _thread;
};

}  // namespace platform
