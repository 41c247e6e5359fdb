#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <atomic>

namespace platform::rt {

/// A doorbell that a render thread rings to wake the main run loop: an event descriptor the
/// main loop reads, written at most once until the main thread answers, so a render thread
/// that keeps ringing costs one write per answer. Owned by a MainLoopEventQueue; the main
/// loop watches its descriptor.
class PLATFORM_API MainLoopDoorbell {
public:
    /// Opens the descriptor; logs and stays silent when the system refuses one.
    MainLoopDoorbell();
    /// Closes the descriptor: the loop must no longer watch it.
    ~MainLoopDoorbell();
    MainLoopDoorbell(const MainLoopDoorbell&) = delete;
    MainLoopDoorbell& operator=(const MainLoopDoorbell&) = delete;

    /// The descriptor the main loop watches for reading; −1 when none could be opened.
    int fd() const noexcept { return _fd; }
    /// Wakes the main loop unless a ring is still unanswered. Any thread; wait-free, one
    /// non-blocking write at most.
    QB_REALTIME void ring() noexcept;
    /// Clears the ring; whatever was published before a ring it clears is visible after it.
    /// The main thread, before it looks at what the rings announced.
    void answer() noexcept;

private:
    int _fd = -1;
    std::atomic<bool> _rung{false};
};

}  // namespace platform::rt
