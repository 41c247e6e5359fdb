#pragma once
#include "Platform/RealTime/RenderEpoch.h"
#include "Platform/Foundation/Assert.h"

#include <array>
#include <atomic>
#include <mutex>

namespace platform::rt {

/// A value that other threads change and the one render thread reads whole, without either
/// side locking against the other: two slots, the render thread reading the published one
/// while a change is made in a copy in the other, which is then published by atomic exchange.
/// A change returns once the render thread has let go of the previous slot (RenderEpoch), so
/// whatever the old value referred to may be released right after it. Owned by the object
/// whose value it carries.
template <class T>
class RenderSnapshot {
public:
    explicit RenderSnapshot(const T& initial = T{}) : _slots{initial, initial} {}
    RenderSnapshot(const RenderSnapshot&) = delete;
    RenderSnapshot& operator=(const RenderSnapshot&) = delete;

    /// Copies the current value, lets `change` (returning bool) edit the copy and publishes it
    /// when `change` answers true; answers what `change` did. Changing threads are serialised
    /// here. Never on the render thread; may wait for the rest of one render cycle.
    template <class Change>
    bool update(Change&& change)
    {
        const std::lock_guard guard(_writers);
        T* current = _published.load(std::memory_order_relaxed);
        T* next = current == &_slots[0] ? &_slots[1] : &_slots[0];
        *next = *current;
        if (!change(*next)) return false;
        _epoch.exchange(_published, next);
        return true;
    }

    /// The value last published, for the changing threads. Not for the render thread.
    T value() const
    {
        const std::lock_guard guard(_writers);
        return *_published.load(std::memory_order_relaxed);
    }

    /// The render thread's view for one cycle: the published value stays untouched while the
    /// reading lives. Render thread; wait-free.
    class Reading {
    public:
        QB_REALTIME explicit Reading(RenderSnapshot& snapshot) noexcept
            : _cycle(snapshot._epoch), _value(*RenderEpoch::read(snapshot._published))
        {
        }
        const T& operator*() const noexcept { return _value; }
        const T* operator->() const noexcept { return &_value; }

    private:
        RenderEpoch::Cycle _cycle;
        const T& _value;
    };

private:
    mutable std::mutex _writers;
    std::array<T, 2> _slots;
    std::atomic<T*> _published{&_slots[0]};
    RenderEpoch _epoch;
};

}  // namespace platform::rt
