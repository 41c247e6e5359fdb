#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

/// The one search over sorted lists of times (seconds, ascending) that every beat, downbeat
/// and onset question goes through. Stateless; any thread. The searches neither allocate nor
/// block, so render code may ask them about a grid it holds.
class QBSyncUtilities {
public:
    /// What a search answers, relative to the time asked about. Two times within
    /// kEqualityTolerance count as equal.
    enum class Flag : std::int32_t { nearest = 0, previous = 1, previousOrEqual = 2, next = 3, nextOrEqual = 4 };

    /// Seconds within which a time counts as lying on an element.
    static constexpr double kEqualityTolerance = 0.01;
    /// An answer farther than this many seconds from the time asked about is replaced by it.
    static constexpr double kFarthestAnswer = 5.0;

    /// Every `stride`-th element of `times`, from `first` on, without copying: the downbeats of
    /// a beat list read in place. Never reads outside the list it was made over.
    class TimeList {
    public:
        TimeList() = default;
        /// All of `times`.
        explicit TimeList(const std::vector<double>& times) noexcept : TimeList(times.data(), times.size()) {}
        TimeList(const double* times, std::size_t count, std::size_t first = 0, std::size_t stride = 1) noexcept;
        /// The elements of `beats` at first, first + stride, … (none for a stride below 1 or a
        /// start past the end; a negative start begins at its first bar inside the list).
        static TimeList everyNth(const std::vector<double>& beats, std::int64_t first, std::int64_t stride) noexcept;

        std::size_t size() const noexcept { return m_count; }
        bool empty() const noexcept { return m_count == 0; }
        double operator[](std::size_t index) const noexcept { return m_times[m_first + index * m_stride]; }

    private:
        const double* m_times = nullptr;
        std::size_t m_count = 0;
        std::size_t m_first = 0;
        std::size_t m_stride = 1;
    };

    /// The elements of `beats` at start, start + n, start + 2n, … as a new list; empty for
    /// n below 1 or a start not below the count.
    static std::vector<double> downBeatsFromArray(const std::vector<double>& beats, std::int64_t startIndex,
                                                  std::int64_t timeSignature);
    /// The index the flag asks for around `time`, or −1 when there is none.
    static std::int64_t indexOfNearestTimeInArray(TimeList times, Flag flag, double time) noexcept;
    /// The element at that index; `time` itself when there is none or it lies more than
    /// kFarthestAnswer from `time`.
    static double nearestTimeInArray(TimeList times, Flag flag, double time) noexcept;
};
