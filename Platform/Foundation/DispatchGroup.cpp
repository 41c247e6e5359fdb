/*
 * Counts outstanding work in a State that copies of a handle share. Work raises the count through
 * enter or async and lowers it through leave; the leave that reaches zero wakes the waiters and
 * hands the stored notifications to their queues. One lock guards the count and the notifications,
 * so notify either stores its block or finds the count at zero and posts at once.
 */
#include "Platform/Foundation/DispatchGroup.h"

#include "Platform/Foundation/Assert.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

struct DispatchGroup::State {
    std::mutex lock;
    std::condition_variable empty;
    std::int64_t count = 0;
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
};

DispatchGroup::DispatchGroup() : _state(std::make_shared<State>()) {}

void DispatchGroup::enter() const
{
    const std::lock_guard guard(_state->lock);
    ++_state->count;
}

void DispatchGroup::leave() const
{
    // Filled under the lock and posted after it is released, so no queue is called while the group
    // is locked.
    std::vector<std::pair<DispatchQueue, std::function<void()>>> notifications;
    {
        const std::lock_guard guard(_state->lock);
        if (!QB_VERIFY(_state->count > 0)) return;
        if (--_state->count > 0) return;
        notifications = std::move(_state->notifications);
        _state->notifications.clear();
        _state->empty.notify_all();  // under the lock: a woken waiter may end the group's life
    }
    for (auto& [queue, block] : notifications) queue.async(std::move(block));
}

void DispatchGroup::async(const DispatchQueue& queue, std::function<void()> block) const
{
    // Entered before posting, so the group cannot look empty while the block is still queued.
    enter();
    queue.async([group = *this, block = std::move(block)]() mutable {
        block();
        group.leave();
    });
}

void DispatchGroup::notify(const DispatchQueue& queue, std::function<void()> block) const
{
    {
        const std::lock_guard guard(_state->lock);
        if (_state->count > 0) {
            _state->notifications.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue.async(std::move(block));
}

void DispatchGroup::wait() const
{
    std::unique_lock guard(_state->lock);
    _state->empty.wait(guard, [this] { return _state->count == 0; });
}

bool DispatchGroup::waitFor(Duration timeout) const
{
    std::unique_lock guard(_state->lock);
    return _state->empty.wait_for(guard, timeout, [this] { return _state->count == 0; });
}

}  // namespace platform
