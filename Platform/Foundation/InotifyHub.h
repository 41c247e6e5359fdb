#pragma once

#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// The process's one inotify instance, read on the main run loop. Each listener names a
/// folder and the events it wants, and gets them folder by folder, in the order the kernel
/// gave them, after each read (so a move out and its arrival come in one call). Listeners of
/// the same folder share its kernel watch. Watching and unwatching on any thread but the
/// render thread; listeners run on the main thread.
class PLATFORM_API InotifyHub {
public:
    struct Event {
        std::uint32_t mask = 0;
        std::uint32_t cookie = 0;
        /// The entry inside the folder; empty for events of the folder itself.
        std::string name;
    };
    using Listener = std::function<void(const std::vector<Event>& events)>;
    using Token = std::uint64_t;

    static InotifyHub& shared();

    /// Starts `listener` on `folder` for the inotify events in `mask`; an error, naming the
    /// folder, when it cannot be watched (code ENOSPC when the kernel refuses more watches).
    Result<Token> watch(const std::string& folder, std::uint32_t mask, Listener listener);
    /// Stops the listener; unknown tokens are ignored. Called on the main thread, the listener
    /// is not called again; from another thread, a delivery already under way may still reach
    /// it once, so a listener holds what it touches weakly.
    void unwatch(Token token);

private:
    InotifyHub();
    struct Impl;
    Impl* _impl;
};

}  // namespace platform
