#include "Platform/RealTime/MainLoopDoorbell.h"

#include "Platform/Foundation/Log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::rt {

MainLoopDoorbell::MainLoopDoorbell() : _fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (_fd < 0) log("Error: no event descriptor for a main-loop doorbell: %s", std::strerror(errno));
}

MainLoopDoorbell::~MainLoopDoorbell()
{
    if (_fd >= 0) close(_fd);
}

QB_REALTIME void MainLoopDoorbell::ring() noexcept
{
    // The exchange orders the ringer's earlier writes before the answer that clears it.
    if (_fd < 0 || _rung.exchange(true, std::memory_order_acq_rel)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(_fd, &one, sizeof one);
}

void MainLoopDoorbell::answer() noexcept
{
    // Read before clearing: a ring that comes after the clear writes again, so it is never lost.
    if (_fd >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = read(_fd, &count, sizeof count);
    }
    _rung.exchange(false, std::memory_order_acq_rel);
}

}  // namespace platform::rt
