#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/QueuePriority.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

/// A queue of blocks: the main queue (blocks run on the main thread, through the main run
/// loop, in the order they came, in any mode), the global concurrent queues (blocks run side by
/// side on the worker pool, by priority) or a serial queue (one block at a time, in order, on
/// the worker pool). A cheap handle: copies name the same queue, and a serial queue's pending
/// blocks still run after the last handle is gone. Use from any thread.
///
/// For one-time initialisation use std::call_once or a function-local static.
class PLATFORM_API DispatchQueue {
public:
    /// The main thread's queue. Any thread.
    static DispatchQueue& main();
    /// The global concurrent queue of `priority`. Any thread.
    static DispatchQueue& global(QueuePriority priority = QueuePriority::standard);
    /// A new serial queue named `label` whose blocks run at `priority`.
    static DispatchQueue makeSerial(std::string label, QueuePriority priority = QueuePriority::standard);

    /// Runs `block` later on the queue; never inside this call, never blocks.
    void async(std::function<void()> block) const;
    /// Runs `block` on the queue and returns when it has run. From the queue's own thread (the
    /// main thread for the main queue, a running block of a serial queue) it runs at once
    /// instead of waiting for itself. Blocks the caller until the block has run.
    void sync(const std::function<void()>& block) const;
    /// Runs `block` on the queue once `delay` has passed: the main queue counts it on the main
    /// run loop's clock, the other queues on the real clock.
    void after(Duration delay, std::function<void()> block) const;

    /// Whether the caller is running on this queue (a block of it, or the main thread for the
    /// main queue). Any thread.
    bool isCurrent() const noexcept;
    const std::string& label() const noexcept;
    QueuePriority priority() const noexcept;

    friend bool operator==(const DispatchQueue& a, const DispatchQueue& b) noexcept { return a._impl == b._impl; }

private:
    struct Impl;
    explicit DispatchQueue(std::shared_ptr<Impl> impl) noexcept : _impl(std::move(impl)) {}

    std::shared_ptr<Impl> _impl;
};

/// The main queue. Any thread.
inline DispatchQueue& mainQueue() { return DispatchQueue::main(); }
/// A global concurrent queue. Any thread.
inline DispatchQueue& globalQueue(QueuePriority priority = QueuePriority::standard)
{
    return DispatchQueue::global(priority);
}

}  // namespace platform
