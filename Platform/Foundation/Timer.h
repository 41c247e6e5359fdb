#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/RunLoopMode.h"
#include "Platform/Foundation/Weak.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class Object;
class RunLoop;

/// Whether a timer fires again after its interval.
enum class Repeats : std::uint8_t { no, yes };

/// A one-shot or repeating timer on a run loop. Created through make() or schedule(); the
/// loop it was added to keeps it while it is valid and calls it on that loop's thread, so a
/// holder may keep it (to invalidate it) or drop it. A one-shot timer becomes invalid once it
/// has fired. Methods belong to the loop's thread except invalidate() and isValid().
class PLATFORM_API Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    /// The shortest interval of a repeating timer; shorter ones would spin the loop.
    static constexpr Duration kMinimumRepeatInterval = std::chrono::microseconds(100);

    /// A timer not yet on a loop; it first fires `interval` after it is added.
    static std::shared_ptr<Timer> make(Duration interval, Repeats repeats, Callback callback);
    /// A timer added to the calling thread's run loop in `mode`.
    static std::shared_ptr<Timer> schedule(Duration interval, Repeats repeats, Callback callback,
                                           RunLoopMode mode = RunLoopMode::defaultMode);
    /// A timer that holds `target` weakly, calls `callback` with it and invalidates itself
    /// once the target is gone.
    template <class T>
    static std::shared_ptr<Timer> schedule(T& target, Duration interval, Repeats repeats,
                                           std::function<void(T&, Timer&)> callback,
                                           RunLoopMode mode = RunLoopMode::defaultMode)
    {
        return schedule(interval, repeats, targeted(target, std::move(callback)), mode);
    }
    /// The callback of a timer that holds `target` weakly (for make()).
    template <class T>
    static Callback targeted(T& target, std::function<void(T&, Timer&)> callback)
    {
        return [weak = Weak<T>(&target), callback = std::move(callback)](Timer& timer) {
            const Ref<T> strong = weak.lock();
            if (!strong) {
                timer.invalidate();
                return;
            }
            callback(*strong, timer);
        };
    }

    /// Use make() or schedule(); public only for std::make_shared.
    Timer(Duration interval, Repeats repeats, Callback callback);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    /// Stops the timer for good; the loop lets go of it on its next turn. Any thread; a
    /// callback already running completes. Safe inside the timer's own callback.
    void invalidate() noexcept { _valid.store(false, std::memory_order_release); }
    /// Any thread.
    bool isValid() const noexcept { return _valid.load(std::memory_order_acquire); }
    /// Calls the callback now; a one-shot timer is then invalid, a repeating one keeps its date.
    void fire();

    /// When the timer fires next; none until it is added to a loop.
    std::optional<MonotonicTime> fireDate() const noexcept { return _fireDate; }
    /// Moves the next firing.
    void setFireDate(MonotonicTime date);
    Duration interval() const noexcept { return _interval; }
    bool repeats() const noexcept { return _repeats == Repeats::yes; }

private:
    friend class RunLoop;

    /// Called by the loop when the fire date has come: fires and works out the next date.
    void fireOnLoop(MonotonicTime now);

    Callback _callback;
    const Duration _interval;
    const Repeats _repeats;
    std::optional<MonotonicTime> _fireDate;  // the loop's thread
    RunLoop* _loop = nullptr;                // the loop it was added to
    std::atomic<bool> _valid{true};
};

}  // namespace platform
