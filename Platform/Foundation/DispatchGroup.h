#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Export.h"

#include <functional>
#include <memory>

namespace platform {

/// Tracks a set of pieces of work: enter() when one starts, leave() when it ends; notify()
/// and wait() learn when none is left. A cheap handle (copies name the same group), so blocks
/// can carry it. Any thread.
class PLATFORM_API DispatchGroup {
public:
    DispatchGroup();

    void enter() const;
    /// Ends one piece of work; a leave() without its enter() is refused.
    void leave() const;
    /// Runs `block` on `queue` as a piece of work of this group.
    void async(const DispatchQueue& queue, std::function<void()> block) const;
    /// Runs `block` on `queue` once no work is left (at once if none is).
    void notify(const DispatchQueue& queue, std::function<void()> block) const;
    /// Blocks until no work is left.
    void wait() const;
    /// Blocks until no work is left or `timeout` (real time) has passed; false on time-out.
    bool waitFor(Duration timeout) const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace platform
