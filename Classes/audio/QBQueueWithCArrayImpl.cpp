/*
 * Keeps float stamps in a fixed ring whose write position is derived from `head` and `count`. Both
 * public transfers clamp the request, split it where the ring wraps and hand each straight piece
 * to a private helper. The helpers update the record, so the second piece starts where the first
 * ended.
 */
#include "Classes/audio/QBQueueWithCArrayImpl.h"

#include <algorithm>
#include <cmath>

QB_REALTIME void QBQueueWithCArrayImpl::resetQueue(QBStructQueue& queue) noexcept
{
    queue.head = 0;
    queue.count = 0;
}

QB_REALTIME std::uint32_t QBQueueWithCArrayImpl::putIncrementalNrOfElements(std::uint32_t n, float a, float b,
                                                                QBStructQueue& queue) noexcept
{
    if (n == 0) return 0;
    // For n = 441 the limit is 4 · 441 ÷ 44100 = 0.04 s, forwards or backwards.
    const bool jump = std::fabs(double(a) - double(b)) > 4.0 * double(n) / kJumpReferenceRate;
    const float start = jump ? b : a;
    // Divided by the full `n`, so refused stamps don't steepen the ramp of those stored.
    const float step = jump ? 0.0f : (b - a) / float(n);
    const std::uint32_t stored = std::min(n, QBStructQueue::kCapacity - queue.count);
    const std::uint32_t tail = (queue.head + queue.count) % QBStructQueue::kCapacity;
    const std::uint32_t first = std::min(stored, QBStructQueue::kCapacity - tail);
    putIncrementalNrOfLinealElements(first, 0, start, step, queue);
    // With the tail at 19990 and 30 to store, 10 went in above; the helper now finds the tail at
    // 0, and `from` = 10 continues the ramp.
    putIncrementalNrOfLinealElements(stored - first, first, start, step, queue);
    return stored;
}

QB_REALTIME void QBQueueWithCArrayImpl::putIncrementalNrOfLinealElements(std::uint32_t n, std::uint32_t from, float a, float step,
                                                             QBStructQueue& queue) noexcept
{
    const std::uint32_t tail = (queue.head + queue.count) % QBStructQueue::kCapacity;
    for (std::uint32_t i = 0; i < n; ++i) queue.elements[tail + i] = a + step * float(from + i);
    queue.count += n;
}

QB_REALTIME std::uint32_t QBQueueWithCArrayImpl::popInArray(float* array, std::uint32_t n, QBStructQueue& queue) noexcept
{
    const std::uint32_t taken = std::min(n, queue.count);
    const std::uint32_t first = std::min(taken, QBStructQueue::kCapacity - queue.head);
    popInArrayNrOfLinealElements(array, first, queue);
    popInArrayNrOfLinealElements(array + first, taken - first, queue);
    return taken;
}

QB_REALTIME void QBQueueWithCArrayImpl::popInArrayNrOfLinealElements(float* array, std::uint32_t n, QBStructQueue& queue) noexcept
{
    std::copy_n(queue.elements + queue.head, n, array);
    queue.head = (queue.head + n) % QBStructQueue::kCapacity;
    queue.count -= n;
}
