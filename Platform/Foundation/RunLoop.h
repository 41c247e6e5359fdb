#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/RunLoopMode.h"
#include "Platform/Foundation/Weak.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class FileDescriptorSource;
class Object;
class Timer;

/// How a run of a loop ended.
enum class RunLoopResult : std::uint8_t { stopped, timedOut };

/// A thread's event loop: timers, posted blocks, delayed performs and file-descriptor read
/// sources, in modes. The main loop runs on the main thread; when a Qt application object
/// exists there, the loop runs inside Qt's event loop, so that one loop serves both; without
/// one it waits itself on poll(). Other threads get their own loop through current().
///
/// Each turn handles the work that was there when the turn began: readable sources, due
/// timers, then the posted blocks, in the order they came. Work added during a turn waits for
/// a later turn. Posted blocks run in any mode. Adding work, post() and stop() are safe from
/// any thread; running belongs to the loop's thread.
class PLATFORM_API RunLoop {
public:
    /// A loop reading time from `clock` (the real clock when null).
    explicit RunLoop(std::shared_ptr<const Clock> clock = nullptr);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// The main thread's loop; lives as long as the process. Any thread.
    static RunLoop& main();
    /// The calling thread's loop, made on first use (the main loop on the main thread).
    static RunLoop& current();

    /// Replaces the clock; tests install a ManualClock. On a manual clock the loop never waits
    /// for a timer (only a RunLoopDriver moving the clock brings one due) and stays out of
    /// Qt's loop. The loop's thread, between runs.
    void setClock(std::shared_ptr<const Clock> clock);
    /// The time on the loop's clock. Any thread.
    MonotonicTime now() const noexcept;

    /// Adds `timer` for `mode`; adding it again for another mode adds that mode too. Any thread.
    void addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode = RunLoopMode::defaultMode);
    /// Calls `onReadable` on the loop's thread while `fd` is readable, until the source is
    /// cancelled. The fd stays the caller's: cancel the source before closing it. Any thread.
    std::shared_ptr<FileDescriptorSource> addReadSource(int fd, std::function<void()> onReadable,
                                                        RunLoopMode mode = RunLoopMode::common);
    /// Runs `block` on the loop's thread in a later turn, in any mode, after every block
    /// posted before it. Any thread; never blocks.
    void post(std::function<void()> block);

    /// Calls `action` with `target` after `delay` (zero: on a later turn, never inside the
    /// calling one), unless the target is gone by then or its performs were cancelled. The
    /// target is held weakly. `tag` names the perform for cancelPerforms(target, tag).
    template <class T>
    void performAfterDelay(T& target, Duration delay, std::function<void(T&)> action, std::string tag = {},
                           RunLoopMode mode = RunLoopMode::defaultMode)
    {
        schedulePerform(static_cast<Object&>(target), delay,
                        [action = std::move(action)](Object& object) { action(static_cast<T&>(object)); },
                        std::move(tag), mode);
    }
    /// Cancels every pending perform for `target`. Any thread.
    void cancelPerforms(const Object& target);
    /// Cancels the pending performs for `target` that carry `tag`. Any thread.
    void cancelPerforms(const Object& target, std::string_view tag);

    /// Runs in the default mode until stop().
    void run();
    /// Runs in `mode` until stop() or until the clock reaches `limit` (at least one turn).
    RunLoopResult runUntil(MonotonicTime limit, RunLoopMode mode = RunLoopMode::defaultMode);
    /// Runs one turn in `mode`, waiting no later than `limit` for work. True when the turn
    /// handled anything. Never inside Qt's loop: meant for drivers and tests.
    bool runOnce(RunLoopMode mode, MonotonicTime limit);
    /// Ends the innermost run of this loop (a turn run by runOnce() counts as one). Asked for
    /// while no run is in progress, it ends the next run after its first turn. Any thread.
    void stop();

    /// The mode of the innermost run, the default mode when the loop is not running.
    RunLoopMode currentMode() const noexcept;
    /// Whether a run of this loop is in progress (on its thread).
    bool isRunning() const noexcept;
    /// The earliest fire date of a valid timer taking part in `mode`. Any thread.
    std::optional<MonotonicTime> nextTimerDate(RunLoopMode mode) const;
    /// Whether the next turn in `mode` has posted blocks or due timers (readiness of sources is
    /// not counted). Any thread.
    bool hasDueWork(RunLoopMode mode) const;

private:
    friend class Timer;
    struct Impl;

    void schedulePerform(Object& target, Duration delay, std::function<void(Object&)> action, std::string tag,
                         RunLoopMode mode);
    /// Recomputes how long to wait after a timer moved or work arrived. Any thread.
    void wakeUp() noexcept;

    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
