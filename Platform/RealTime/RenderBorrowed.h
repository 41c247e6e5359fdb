#pragma once
#include "Platform/Foundation/Assert.h"
#include "Platform/RealTime/RenderEpoch.h"

#include <atomic>
#include <memory>

namespace platform::rt {

/// An object that its owner replaces whole and that the one thread rendering through `epoch`
/// (a render thread, or a worker in its passes) borrows inside each `RenderEpoch::Cycle`:
/// `replace` publishes the new object and frees the old one on the owner's thread once no
/// cycle that could see it is still running, so the borrowing thread never frees, copies or
/// waits. Several objects may share one epoch, so that one cycle covers them all. Owned,
/// with its epoch, by the object that uses it.
template <class T>
class RenderBorrowed {
public:
    explicit RenderBorrowed(RenderEpoch& epoch, std::unique_ptr<T> initial = nullptr) noexcept
        : _epoch(epoch), _published(initial.release())
    {
    }
    /// The borrowing thread has stopped by now (its owner joined or unhooked it).
    ~RenderBorrowed() { const std::unique_ptr<T> last(_published.exchange(nullptr, std::memory_order_acq_rel)); }
    RenderBorrowed(const RenderBorrowed&) = delete;
    RenderBorrowed& operator=(const RenderBorrowed&) = delete;

    /// Publishes `next` (null: none) and frees what it replaced, here, once the borrowing
    /// thread has let go of it. Never on the borrowing thread; may wait for the rest of one cycle.
    void replace(std::unique_ptr<T> next) noexcept
    {
        const std::unique_ptr<T> previous(_epoch.exchange(_published, next.release()));
    }

    /// The object as published, for the owner's thread, which alone replaces it.
    T* current() const noexcept { return _published.load(std::memory_order_acquire); }

    /// The object as published, valid until the caller's cycle of the epoch ends. Borrowing
    /// thread, inside a `RenderEpoch::Cycle`; wait-free.
    QB_REALTIME T* borrow() const noexcept { return RenderEpoch::read(_published); }

private:
    RenderEpoch& _epoch;
    std::atomic<T*> _published;
};

}  // namespace platform::rt
