#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Tells the holder when the file it watches is deleted, or renamed inside its folder (the
/// watcher then follows it under its new name). A file moved out of its folder counts as
/// deleted: nothing says where it went. Built on one inotify instance for the process whose
/// events are read on the main run loop; the handlers run on the main thread. Made and dropped
/// on any thread but the render thread; dropping it stops the calls.
class PLATFORM_API FileWatcher {
public:
    struct Handlers {
        std::function<void()> deleted;
        /// The file's new absolute path.
        std::function<void(const std::string& path)> moved;
    };

    /// Watches the file at the absolute `path`; an error when its folder cannot be watched
    /// (none there, or the kernel refuses more watches).
    static Result<std::unique_ptr<FileWatcher>> watch(const std::string& path, Handlers handlers);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    /// The path the file has now, as far as the watcher knows.
    std::string path() const;

    struct State;

private:
    explicit FileWatcher(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

}  // namespace platform
