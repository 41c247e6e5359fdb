/*
 * Registers a pressure trigger with the kernel and passes its events to the main thread. The
 * constructor writes the trigger and starts a thread that polls it together with an eventfd; an
 * event queues a block on the main queue, which runs the warning unless the monitor has ended. The
 * destructor marks the end, wakes the thread through the eventfd and closes the descriptors last.
 */
#include "Platform/UI/MemoryPressureMonitor.h"

#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Thread.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

// The warning as the main thread sees it: it runs only while the monitor lives, which the
// main thread alone decides.
struct Delivery {
    std::function<void()> warning;
    bool ended = false;
};

}  // namespace

struct MemoryPressureMonitor::Impl {
    Options options;
    // Shared with the queued blocks, which may run after the monitor and this Impl are gone.
    std::shared_ptr<Delivery> delivery;
    int trigger = -1;
    int stop = -1;
    std::optional<Thread> thread;

    void watch() const;
    void post() const;
};

std::string MemoryPressureMonitor::triggerFor(const Options& options)
{
    return "some " + std::to_string(options.stall.count()) + " " + std::to_string(options.window.count());
}

MemoryPressureMonitor::MemoryPressureMonitor(std::function<void()> warning, Options options)
    : MemoryPressureMonitor(std::move(warning), ::open(options.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC), options)
{
}

MemoryPressureMonitor::MemoryPressureMonitor(std::function<void()> warning, int descriptor, Options options)
    : _impl(std::make_unique<Impl>())
{
    QB_ASSERT_MAIN_THREAD();
    _impl->options = std::move(options);
    _impl->delivery = std::make_shared<Delivery>(Delivery{std::move(warning)});
    const std::string trigger = triggerFor(_impl->options);
    // The kernel takes the trigger with its terminating zero.
    if (descriptor < 0 || ::write(descriptor, trigger.c_str(), trigger.size() + 1) < 0) {
        log("Memory warnings are not available: %@ refuses a pressure trigger (%@)", _impl->options.path,
            std::string(std::strerror(errno)));
        if (descriptor >= 0) ::close(descriptor);
        return;
    }
    _impl->trigger = descriptor;
    _impl->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    _impl->thread.emplace("MemoryPressureMonitor", [impl = _impl.get()] { impl->watch(); });
}

MemoryPressureMonitor::~MemoryPressureMonitor()
{
    QB_ASSERT_MAIN_THREAD();
    // Set first, so that a warning already queued does nothing when the main queue gets to it.
    _impl->delivery->ended = true;
    if (_impl->thread) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(_impl->stop, &one, sizeof one);
        // The thread polls both descriptors and holds a raw pointer to the Impl, so it goes before
        // they are closed.
        _impl->thread.reset();
    }
    if (_impl->trigger >= 0) ::close(_impl->trigger);
    if (_impl->stop >= 0) ::close(_impl->stop);
}

bool MemoryPressureMonitor::isWatching() const noexcept
{
    return _impl->thread.has_value();
}

void MemoryPressureMonitor::Impl::post() const
{
    mainQueue().async([delivery = delivery] {
        if (!delivery->ended && delivery->warning) delivery->warning();
    });
}

void MemoryPressureMonitor::Impl::watch() const
{
    // poll() counts in milliseconds: the default window of 2,000,000 µs becomes 2000.
    const int window = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(options.window).count());
    for (;;) {
        // A pressure trigger reports through POLLPRI, not POLLIN; with a timeout of -1 the thread
        // sleeps until one of the two descriptors has news.
        pollfd watched[2] = {{stop, POLLIN, 0}, {trigger, POLLPRI, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            log("Memory warnings stop: %@", std::string(std::strerror(errno)));
            return;
        }
        // Checked before the trigger, so no warning is posted when both are ready.
        if (watched[0].revents) return;
        if (watched[1].revents & (POLLERR | POLLNVAL | POLLHUP)) {
            log("Memory warnings stop: the pressure trigger was taken away");
            return;
        }
        if (!(watched[1].revents & POLLPRI)) continue;
        post();
        // One warning a window: the next stall of the same shortage is no news.
        pollfd stopOnly{stop, POLLIN, 0};
        // Only the stop descriptor is watched here, so ending the monitor cuts the pause short; a
        // signal starts the wait over with the full window.
        while (::poll(&stopOnly, 1, window) < 0 && errno == EINTR) {
        }
        if (stopOnly.revents) return;
    }
}

}  // namespace platform
