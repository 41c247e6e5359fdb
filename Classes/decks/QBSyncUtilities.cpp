/*
 * Answers questions about ascending time lists in three stages: a proportional guess at an index,
 * a short walk to the first element at or after the time, and a table that turns that position and
 * the flag into an answer. Lists are strided views on the caller's memory, so the vector must
 * outlive the view.
 */
#include "Classes/decks/QBSyncUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

using Flag = QBSyncUtilities::Flag;

bool lieTogether(double a, double b) noexcept
{
    return std::abs(a - b) < QBSyncUtilities::kEqualityTolerance;
}

/// The first index to look at: where `time` would lie on an evenly spaced list, so the walk
/// that follows takes a step or two. Kept inside [0, n] whatever the list holds.
std::size_t estimatedIndex(const QBSyncUtilities::TimeList& times, double time) noexcept
{
    const std::size_t n = times.size();
    const double last = times[n - 1];
    // Written as negated comparisons so that a NaN also lands here instead of reaching the
    // division.
    if (!(time > 0.0) || !(last > 0.0)) return time > 0.0 ? n : 0;
    const double estimate = static_cast<double>(n) * (time / last);
    // Checked before the cast, as converting a NaN or an out-of-range double to an integer is
    // undefined. With 100 elements ending at 50.0, a time of 25.0 gives 50.
    if (!(estimate < static_cast<double>(n))) return n;
    return estimate > 0.0 ? static_cast<std::size_t>(estimate) : 0;
}

/// The answer when element `k` is the first at or after `time`.
std::int64_t answerAround(std::int64_t k, std::int64_t last, bool on, Flag flag, bool closerToPrevious) noexcept
{
    if (on) {
        switch (flag) {
        case Flag::nearest: return k;
        // For k = 0 this is −1, which already means that there is no such element.
        case Flag::previous: return k - 1;
        case Flag::previousOrEqual: return k;
        case Flag::next: return k == last ? -1 : k + 1;
        case Flag::nextOrEqual: return k;
        }
        return -1;
    }
    switch (flag) {
    // The caller counts a tie as closer to the previous element, so a time exactly halfway goes
    // back.
    case Flag::nearest: return k > 0 && closerToPrevious ? k - 1 : k;
    case Flag::previous:
    case Flag::previousOrEqual: return k - 1;
    case Flag::next:
    case Flag::nextOrEqual: return k;
    }
    return -1;
}

/// The answer when every element lies before `time`.
std::int64_t answerAfterAll(std::int64_t last, bool on, Flag flag) noexcept
{
    switch (flag) {
    case Flag::nearest: return last;
    // With a single element that the time lies on, last − 1 is −1: nothing precedes it.
    case Flag::previous: return on ? last - 1 : last;
    case Flag::previousOrEqual: return last;
    case Flag::next: return -1;
    case Flag::nextOrEqual: return on ? last : -1;
    }
    return -1;
}

}  // namespace

QBSyncUtilities::TimeList::TimeList(const double* times, std::size_t count, std::size_t first, std::size_t stride) noexcept
    : m_times(times), m_count(times ? count : 0), m_first(first), m_stride(stride == 0 ? 1 : stride)
{
}

QBSyncUtilities::TimeList QBSyncUtilities::TimeList::everyNth(const std::vector<double>& beats, std::int64_t first,
                                                              std::int64_t stride) noexcept
{
    const auto count = static_cast<std::int64_t>(beats.size());
    if (stride < 1) return {};
    // Adds whole strides, rounded up, so the phase is kept: first = −3 with stride 4 adds one
    // stride and starts at 1, while −8 adds two and starts at 0.
    if (first < 0) first += ((-first + stride - 1) / stride) * stride;
    if (first >= count) return {};
    // Rounds up to count a last partial stride: 10 beats from 1 in steps of 4 give (10 − 1 + 3) ÷
    // 4 = 3 elements, at 1, 5 and 9.
    const std::int64_t elements = (count - first + stride - 1) / stride;
    return TimeList(beats.data(), static_cast<std::size_t>(elements), static_cast<std::size_t>(first),
                    static_cast<std::size_t>(stride));
}

std::vector<double> QBSyncUtilities::downBeatsFromArray(const std::vector<double>& beats, std::int64_t startIndex,
                                                        std::int64_t timeSignature)
{
    const TimeList downBeats = TimeList::everyNth(beats, startIndex, timeSignature);
    std::vector<double> result;
    result.reserve(downBeats.size());
    for (std::size_t i = 0; i < downBeats.size(); ++i) result.push_back(downBeats[i]);
    return result;
}

std::int64_t QBSyncUtilities::indexOfNearestTimeInArray(TimeList times, Flag flag, double time) noexcept
{
    const std::size_t n = times.size();
    if (n == 0) return -1;
    // The guess may be off either way, so one loop walks up and the other down. Among duplicates
    // the walk ends on the first.
    std::size_t i = estimatedIndex(times, time);
    while (i < n && times[i] < time) ++i;
    while (i > 0 && times[i - 1] >= time) --i;
    const auto last = static_cast<std::int64_t>(n - 1);
    std::int64_t answer;
    if (i == n) {
        answer = answerAfterAll(last, lieTogether(time, times[n - 1]), flag);
    } else {
        const bool closerToPrevious = i > 0 && time - times[i - 1] <= times[i] - time;
        answer = answerAround(static_cast<std::int64_t>(i), last, lieTogether(time, times[i]), flag, closerToPrevious);
    }
    return std::max<std::int64_t>(answer, -1);
}

double QBSyncUtilities::nearestTimeInArray(TimeList times, Flag flag, double time) noexcept
{
    const std::int64_t index = indexOfNearestTimeInArray(times, flag, time);
    if (index < 0) return time;
    const double found = times[static_cast<std::size_t>(index)];
    // For a list ending at 10.0, asking at 16.0 gives back 16.0, since the element is 6 seconds
    // away.
    return std::abs(found - time) > kFarthestAnswer ? time : found;
}
