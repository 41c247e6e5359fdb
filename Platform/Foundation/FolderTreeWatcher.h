#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Tells its holder when anything in a folder tree changes: a file written and closed,
/// created, deleted or moved in or out, a folder made or removed (new folders are watched as
/// they come). The tree is the one FolderListing shows: hidden entries left out, links
/// followed inside the root only, cycles and depth bounded. When the kernel refuses more
/// watches it logs one warning and `isComplete` turns false: the holder then rescans on a
/// timer of its own. On the process's one inotify instance (InotifyHub); `changed` runs on the
/// main thread. Made and dropped on any thread but the render thread; dropping it stops the
/// calls from the main thread's next turn.
class PLATFORM_API FolderTreeWatcher {
public:
    /// Watches `root` and every folder below it; an error when `root` itself cannot be watched.
    static Result<std::unique_ptr<FolderTreeWatcher>> watch(const std::string& root, std::function<void()> changed);
    ~FolderTreeWatcher();
    FolderTreeWatcher(const FolderTreeWatcher&) = delete;
    FolderTreeWatcher& operator=(const FolderTreeWatcher&) = delete;

    /// Whether every folder of the tree is watched. Any thread.
    bool isComplete() const;
    /// The number of folders watched now. Any thread.
    std::size_t watchedFolderCount() const;

    struct State;

private:
    explicit FolderTreeWatcher(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

}  // namespace platform
