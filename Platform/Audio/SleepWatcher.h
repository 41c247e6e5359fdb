#pragma once
#include "Platform/Foundation/Export.h"

#include <memory>
#include <vector>

namespace platform {

/// Hears the machine go to sleep and wake up: logind's PrepareForSleep signal on the system
/// bus (sd-bus). The session's thread polls its descriptor and takes the events. Owned and
/// used by that one thread.
class PLATFORM_API SleepWatcher {
public:
    /// A watcher on the system bus; null when there is none to listen to.
    static std::unique_ptr<SleepWatcher> open();
    ~SleepWatcher();
    SleepWatcher(const SleepWatcher&) = delete;
    SleepWatcher& operator=(const SleepWatcher&) = delete;

    /// The descriptor to poll, and the poll events the bus waits for.
    int fileDescriptor() const;
    short pollEvents() const;
    /// Handles what the bus has; each event is true for going to sleep, false for waking up.
    std::vector<bool> takeEvents();

private:
    struct Impl;
    explicit SleepWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
