#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Tells its holder which entry of one folder changed: a file written and closed, a folder or a
/// link made, an entry deleted or moved in or out (a rename gives both names). A file is told
/// of once it is closed after writing, not when it is created empty, so what the holder reads
/// then is whole. The holder looks at the entry to learn what became of it. Entries of
/// sub-folders are not followed. On the process's one inotify instance (InotifyHub); `changed`
/// runs on the main thread. Made and dropped on any thread but the render thread; dropped on
/// the main thread, it is not called again.
class PLATFORM_API FolderEntriesWatcher {
public:
    /// Watches `folder`; an error naming it when it cannot be watched (code ENOSPC when the
    /// kernel refuses more watches).
    static Result<std::unique_ptr<FolderEntriesWatcher>> watch(const std::string& folder,
                                                               std::function<void(const std::string& entryPath)> changed);
    ~FolderEntriesWatcher();
    FolderEntriesWatcher(const FolderEntriesWatcher&) = delete;
    FolderEntriesWatcher& operator=(const FolderEntriesWatcher&) = delete;

    struct State;

private:
    explicit FolderEntriesWatcher(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

}  // namespace platform
