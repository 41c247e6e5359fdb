#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/KeyPath.h"
#include "Platform/Foundation/Ref.h"
#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

enum class SortDirection : std::uint8_t { ascending, descending };

/// One sort key: the value at a key path of each element ("self" or an empty path for the
/// element itself), compared by a comparator (the
/// values' own order by default), ascending or reversed. A cheap value; sorting runs on the
/// calling thread, which must be one that may read the elements.
class PLATFORM_API SortDescriptor {
public:
    /// -1, 0 or 1 as `a` orders before, with or after `b`.
    using Comparator = std::function<int(const Value& a, const Value& b)>;

    SortDescriptor(KeyPath path, SortDirection direction, Comparator comparator = {});

    /// For keys that are whole numbers (key numbers, ranks): each value is read once with
    /// `reading`, and the comparator orders the numbers. A sort then compares numbers lying
    /// side by side instead of values spread over memory, which costs far less per comparison.
    using IntegerReading = std::int64_t (*)(const Value&) noexcept;
    using IntegerComparator = std::function<int(std::int64_t a, std::int64_t b)>;
    SortDescriptor(KeyPath path, SortDirection direction, IntegerReading reading, IntegerComparator comparator);

    const KeyPath& keyPath() const noexcept { return _path; }
    SortDirection direction() const noexcept { return _direction; }
    bool ascending() const noexcept { return _direction == SortDirection::ascending; }

    /// The comparator's answer for two key-path values, reversed when descending.
    int compareValues(const Value& a, const Value& b) const;

    /// The elements ordered by the descriptors, the first one deciding first; a stable sort,
    /// so elements that all descriptors find equal keep their order. Each element's values are
    /// read once. A comparator that contradicts itself gives some order, never a fault.
    static ValueArray sorted(const ValueArray& elements, const std::vector<SortDescriptor>& descriptors);
    template <class T>
    static std::vector<Ref<T>> sorted(const std::vector<Ref<T>>& elements, const std::vector<SortDescriptor>& descriptors)
    {
        ValueArray boxed;
        boxed.reserve(elements.size());
        for (const Ref<T>& element : elements) boxed.emplace_back(element);
        const std::vector<std::size_t> order = sortedOrder(boxed, descriptors);
        std::vector<Ref<T>> result;
        result.reserve(order.size());
        for (const std::size_t index : order) result.push_back(elements[index]);
        return result;
    }

    /// The positions of the elements in sorted order.
    static std::vector<std::size_t> sortedOrder(const ValueArray& elements, const std::vector<SortDescriptor>& descriptors);

    /// A stable sort of `count` positions by `less`, bounds-safe whatever `less` answers.
    static std::vector<std::size_t> stableOrder(std::size_t count, const std::function<bool(std::size_t, std::size_t)>& less);

    /// Sorts `items` stably by `less` (a merge sort): every index stays inside the range
    /// whatever `less` answers, so a comparator that contradicts itself, or reads a setting
    /// that changes in the middle of a sort, gives some order and never a fault.
    template <class T, class Less>
    static void guardedStableSort(std::vector<T>& items, Less less)
    {
        const std::size_t count = items.size();
        constexpr std::size_t kRun = 16;
        for (std::size_t start = 0; start < count; start += kRun) {
            const std::size_t end = std::min(start + kRun, count);
            for (std::size_t i = start + 1; i < end; ++i) {
                if (!less(items[i], items[i - 1])) continue;
                T moving = std::move(items[i]);
                std::size_t j = i;
                for (; j > start && less(moving, items[j - 1]); --j) items[j] = std::move(items[j - 1]);
                items[j] = std::move(moving);
            }
        }
        if (count <= kRun) return;
        // The first pass moves into the scratch list as it grows, so nothing is made twice.
        std::vector<T> scratch;
        scratch.reserve(count);
        const auto put = [&scratch](std::size_t out, T&& item) {
            if (out < scratch.size()) scratch[out] = std::move(item);
            else scratch.push_back(std::move(item));
        };
        for (std::size_t width = kRun; width < count; width *= 2) {
            for (std::size_t left = 0; left < count; left += 2 * width) {
                const std::size_t middle = std::min(left + width, count), right = std::min(left + 2 * width, count);
                std::size_t a = left, b = middle, out = left;
                while (a < middle && b < right) put(out++, less(items[b], items[a]) ? std::move(items[b++]) : std::move(items[a++]));
                while (a < middle) put(out++, std::move(items[a++]));
                while (b < right) put(out++, std::move(items[b++]));
            }
            items.swap(scratch);
        }
    }

private:
    KeyPath _path;
    SortDirection _direction;
    Comparator _comparator;
    IntegerReading _integerReading = nullptr;
    IntegerComparator _integerComparator;
};

}  // namespace platform
