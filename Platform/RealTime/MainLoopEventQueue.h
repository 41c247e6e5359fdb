#pragma once
#include "Platform/RealTime/MainLoopDoorbell.h"
#include "Platform/RealTime/SpscQueue.h"
#include "Platform/Foundation/FileDescriptorSource.h"
#include "Platform/Foundation/RunLoop.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::rt {

/// Carries small plain events from one render thread to the main thread: the render thread
/// posts without waiting or allocating, and the main run loop is woken to hand each event to
/// the handler, in order. Nobody polls. A full queue drops the event and counts it. Owned by
/// the object whose events it carries; made and destroyed on the main thread, where the
/// handler runs.
template <class T, std::size_t Capacity>
class MainLoopEventQueue {
public:
    using Handler = std::function<void(const T&)>;

    /// Main thread. `handler` receives the events on the main loop; it may destroy the queue,
    /// which drops the events not yet handed over.
    explicit MainLoopEventQueue(Handler handler) : _state(std::make_shared<State>(std::move(handler)))
    {
        // The source keeps the state alive while it drains, even past the queue's end.
        if (_state->doorbell.fd() >= 0)
            _source = RunLoop::main().addReadSource(_state->doorbell.fd(), [state = _state] { state->drain(); });
    }
    /// Main thread. No event is handed over once this returns; the descriptor closes when the
    /// main loop lets go of its source.
    ~MainLoopEventQueue()
    {
        _state->closed.store(true, std::memory_order_release);
        if (_source) _source->cancel();
    }
    MainLoopEventQueue(const MainLoopEventQueue&) = delete;
    MainLoopEventQueue& operator=(const MainLoopEventQueue&) = delete;

    /// Queues `event` and wakes the main loop; false (and the drop counted) when the queue
    /// is full. The one producing thread; wait-free, allocates nothing.
    QB_REALTIME bool post(const T& event) noexcept
    {
        const bool queued = _state->events.tryPush(event);
        _state->doorbell.ring();
        return queued;
    }

    /// Events dropped because the queue was full. Any thread.
    std::uint64_t droppedCount() const noexcept { return _state->events.droppedCount(); }

private:
    struct State {
        explicit State(Handler onEvent) : handler(std::move(onEvent)) {}

        void drain()
        {
            doorbell.answer();
            T event{};
            while (!closed.load(std::memory_order_acquire) && events.tryPop(event)) handler(event);
        }

        SpscQueue<T, Capacity> events;
        MainLoopDoorbell doorbell;
        Handler handler;
        std::atomic<bool> closed{false};
    };

    std::shared_ptr<State> _state;
    std::shared_ptr<FileDescriptorSource> _source;
};

}  // namespace platform::rt
