#pragma once
#include "Platform/Foundation/Assert.h"

#include <cstdint>

/// The time-stamp queue's record: track positions (seconds) of the frames inside a
/// time-stretcher, oldest at `head`. Plain data, used by one thread (a key-lock worker).
struct QBStructQueue {
    static constexpr std::uint32_t kCapacity = 20000;
    float elements[kCapacity];
    std::uint32_t head = 0;
    std::uint32_t count = 0;
};

/// Class operations over a QBStructQueue: one stamp per input frame goes in as frames are
/// pulled, and comes out as the stretcher's output stands for them. Wait-free and without
/// allocation; the caller owns the record.
class QBQueueWithCArrayImpl {
public:
    /// The rate (Hz) against which a run of stamps counts as a jump.
    static constexpr double kJumpReferenceRate = 44100.0;

    /// Empties the queue.
    QB_REALTIME static void resetQueue(QBStructQueue& queue) noexcept;
    /// Appends `n` stamps rising evenly from `a` towards `b` (a, a + (b − a) ÷ n, …, one step
    /// short of b); when |a − b| exceeds four times real time over n frames (a jump) all n
    /// stamps are `b`. Never writes past the capacity: answers the stamps stored, the rest are
    /// refused.
    QB_REALTIME static std::uint32_t putIncrementalNrOfElements(std::uint32_t n, float a, float b,
                                                                QBStructQueue& queue) noexcept;
    /// Moves the `n` oldest stamps (at most the count) into `array` in order; answers how many.
    QB_REALTIME static std::uint32_t popInArray(float* array, std::uint32_t n, QBStructQueue& queue) noexcept;

private:
    QB_REALTIME static void putIncrementalNrOfLinealElements(std::uint32_t n, std::uint32_t from, float a, float step,
                                                             QBStructQueue& queue) noexcept;
    QB_REALTIME static void popInArrayNrOfLinealElements(float* array, std::uint32_t n, QBStructQueue& queue) noexcept;
};
