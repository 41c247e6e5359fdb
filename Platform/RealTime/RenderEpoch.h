#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/Foundation/Export.h"

#include <atomic>
#include <cstdint>

namespace platform::rt {

/// Tells a writer when the one render thread that reads its published pointers has let go of
/// what they pointed to before: a grace period as in read-copy-update. The render thread
/// brackets each use in a `Cycle`; the writer swaps a pointer with `exchange` and frees what it
/// got back. The render thread never waits and never wakes anyone (its marks are plain atomic
/// writes); the writer polls, yielding, for at most the rest of one render cycle. Exactly one
/// thread renders through an epoch at a time. Owned by the object whose pointers it guards.
class PLATFORM_API RenderEpoch {
public:
    RenderEpoch() noexcept = default;
    RenderEpoch(const RenderEpoch&) = delete;
    RenderEpoch& operator=(const RenderEpoch&) = delete;

    /// One render thread's use of the guarded pointers. Render thread; wait-free.
    class Cycle {
    public:
        QB_REALTIME explicit Cycle(RenderEpoch& epoch) noexcept : _epoch(epoch)
        {
            _epoch._cycles.fetch_add(1, std::memory_order_seq_cst);   // odd: inside a cycle
        }
        QB_REALTIME ~Cycle() { _epoch._cycles.fetch_add(1, std::memory_order_release); }
        Cycle(const Cycle&) = delete;
        Cycle& operator=(const Cycle&) = delete;

    private:
        RenderEpoch& _epoch;
    };

    /// The pointer as published, inside a `Cycle`. Render thread; wait-free.
    template <class T>
    QB_REALTIME static T* read(const std::atomic<T*>& published) noexcept
    {
        return published.load(std::memory_order_seq_cst);
    }

    /// Publishes `next` in `published` and answers what it replaced, which no render cycle
    /// uses any longer: the caller may free it. Never on the render thread.
    template <class T>
    T* exchange(std::atomic<T*>& published, T* next) const noexcept
    {
        T* previous = published.exchange(next, std::memory_order_seq_cst);
        synchronize();
        return previous;
    }

    /// Returns once no cycle that had begun at the call is still running, so a pointer
    /// replaced (with sequentially consistent stores) before the call is no longer in use.
    /// Never on the render thread: it would wait for itself.
    void synchronize() const noexcept;

private:
    std::atomic<std::uint64_t> _cycles{0};
};

}  // namespace platform::rt
