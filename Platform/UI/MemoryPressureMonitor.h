#pragma once
#include "Platform/Foundation/Export.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Hears the kernel's memory pressure and tells the main thread: a trigger on the pressure
/// stall information of `/proc/pressure/memory` ("some" tasks stalled on memory for `stall`
/// within each `window`), watched by poll() on a thread of its own. At most one warning per
/// window reaches `warning`, on the main queue. Without the file (a kernel without pressure
/// information, or one that refuses the trigger) it logs one line and warns never. Made and
/// ended on the main thread; ending it ends its thread at once.
class PLATFORM_API MemoryPressureMonitor {
public:
    struct Options {
        std::string path = "/proc/pressure/memory";
        /// The kernel lets any user set a trigger whose window is a whole number of seconds
        /// from 2 s up; 150 ms of 2 s is a system short of memory, not a busy one.
        std::chrono::microseconds stall{150'000};
        std::chrono::microseconds window{2'000'000};
    };

    /// The line written to the pressure file: "some <stall µs> <window µs>".
    static std::string triggerFor(const Options& options);

    /// Watches `options.path` (opened read-write, the trigger written to it) and runs
    /// `warning` on the main queue when it fires.
    MemoryPressureMonitor(std::function<void()> warning, Options options);
    explicit MemoryPressureMonitor(std::function<void()> warning) : MemoryPressureMonitor(std::move(warning), Options{}) {}
    /// The same over `descriptor`, open and standing for the pressure file, which the monitor
    /// takes over (`options.path` only names it in messages): for tests.
    MemoryPressureMonitor(std::function<void()> warning, int descriptor, Options options);
    ~MemoryPressureMonitor();
    MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
    MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

    /// Whether the trigger was taken and its thread watches it.
    bool isWatching() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
