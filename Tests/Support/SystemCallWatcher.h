#pragma once
#include <atomic>
#include <cstdint>

namespace qbtest {

/// Watches the system calls one thread makes in marked stretches, through the kernel's
/// syscall user dispatch: while armed, a system call of the thread traps into a handler that
/// notes it and then makes it on the thread's behalf, so the watched code behaves as it
/// would unwatched. Only the first call of each stretch traps (the handler must open the way
/// for its own return), so the count is of stretches that made a call. Calls inside
/// platform::rt::AllowedSystemCallScope are not counted. One watcher per thread; attached,
/// armed and detached on the watched thread, read from any thread.
class SystemCallWatcher {
public:
    /// Whether watching works here: Linux on x86-64 with syscall user dispatch, and no
    /// ThreadSanitizer, whose runtime makes calls of its own around signal handlers.
    static bool available() noexcept;

    SystemCallWatcher() = default;
    ~SystemCallWatcher();
    SystemCallWatcher(const SystemCallWatcher&) = delete;
    SystemCallWatcher& operator=(const SystemCallWatcher&) = delete;

    /// Starts watching the calling thread; false when it cannot.
    bool attach() noexcept;
    /// Stops watching; the thread that attached.
    void detach() noexcept;
    /// Opens and closes a watched stretch; the thread that attached. Wait-free.
    void arm() noexcept;
    void disarm() noexcept;

    /// Watched stretches that made a system call outside the allowed scope.
    std::uint64_t stretchesWithCalls() const noexcept { return _stretchesWithCalls.load(std::memory_order_acquire); }
    /// The number of the first such call, or -1.
    int firstCall() const noexcept { return _firstCall.load(std::memory_order_acquire); }
    /// Allowed calls seen (the first of a stretch only, as above).
    std::uint64_t allowedCalls() const noexcept { return _allowedCalls.load(std::memory_order_acquire); }

private:
    static void onTrap(int signal, void* info, void* context) noexcept;

    bool _attached = false;
    std::atomic<std::uint64_t> _stretchesWithCalls{0};
    std::atomic<std::uint64_t> _allowedCalls{0};
    std::atomic<int> _firstCall{-1};
};

}  // namespace qbtest
