/*
 * Sorts elements by a list of descriptors and yields positions, which sorted() turns back into
 * values. sortedOrder() first collects the keys into one column per descriptor, then sorts indexes
 * into those columns, so the elements themselves stay where they are. A single descriptor takes a
 * shorter path that can compare plain integers; several go through compareValues() in turn. All of
 * it ends in guardedStableSort(), which keeps ties in input order.
 */
#include "Platform/Foundation/SortDescriptor.h"

#include "Platform/Foundation/KeyValueCoding.h"

#include <algorithm>

namespace platform {

SortDescriptor::SortDescriptor(KeyPath path, SortDirection direction, Comparator comparator)
    : _path(std::move(path)), _direction(direction), _comparator(std::move(comparator))
{
    // Calling an empty std::function throws, so the default goes in here and later calls need no
    // test.
    if (!_comparator) _comparator = &Value::compare;
}

SortDescriptor::SortDescriptor(KeyPath path, SortDirection direction, IntegerReading reading, IntegerComparator comparator)
    : _path(std::move(path)), _direction(direction), _integerReading(reading), _integerComparator(std::move(comparator))
{
}

// The constructor used decides which comparator is set, and _integerReading tells them apart. In a
// sort by several descriptors the readings run here, at each comparison.
int SortDescriptor::compareValues(const Value& a, const Value& b) const
{
    const int order = _integerReading ? _integerComparator(_integerReading(a), _integerReading(b)) : _comparator(a, b);
    return ascending() ? order : -order;
}

ValueArray SortDescriptor::sorted(const ValueArray& elements, const std::vector<SortDescriptor>& descriptors)
{
    ValueArray result;
    result.reserve(elements.size());
    for (const std::size_t index : sortedOrder(elements, descriptors)) result.push_back(elements[index]);
    return result;
}

namespace {

bool namesTheElementItself(const KeyPath& path) { return path.empty() || (path.size() == 1 && path.first().name() == "self"); }

template <class Column, class Compare>
void sortPositions(std::vector<std::size_t>& order, const Column& column, const Compare& compare, bool ascending)
{
    SortDescriptor::guardedStableSort(order, [&](std::size_t a, std::size_t b) {
        const int result = compare(column[a], column[b]);
        // Descending turns the test round instead of reversing the result: a tie answers false
        // either way, so equal elements keep their input order.
        return ascending ? result < 0 : result > 0;
    });
}

}  // namespace

std::vector<std::size_t> SortDescriptor::sortedOrder(const ValueArray& elements, const std::vector<SortDescriptor>& descriptors)
{
    // Positions are sorted rather than values: moving small numbers is far cheaper than
    // moving values, and each descriptor's keys lie side by side.
    std::vector<ValueArray> keys(descriptors.size());
    for (std::size_t d = 0; d < descriptors.size(); ++d) {
        const KeyPath& path = descriptors[d].keyPath();
        if (namesTheElementItself(path)) continue;  // compared in place
        keys[d].reserve(elements.size());
        for (const Value& element : elements) keys[d].push_back(valueForKeyPathOfValue(element, path));
    }
    // An empty column stands for the elements themselves. A column with a real path is empty only
    // when there are no elements, and then both lists are empty alike.
    const auto keysOf = [&](std::size_t d) -> const ValueArray& { return keys[d].empty() ? elements : keys[d]; };
    // Starts as the identity, so ties fall back to input order: 30, 10, 20 ascending ends as 1, 2,
    // 0.
    std::vector<std::size_t> order(elements.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (descriptors.size() == 1) {
        // The common case, without the loop: lists sort by one key.
        const SortDescriptor& only = descriptors[0];
        const ValueArray& column = keysOf(0);
        if (!only._integerReading) {
            sortPositions(order, column, only._comparator, only.ascending());
            return order;
        }
        std::vector<std::int64_t> numbers;
        numbers.reserve(column.size());
        for (const Value& value : column) numbers.push_back(only._integerReading(value));
        sortPositions(order, numbers, only._integerComparator, only.ascending());
        return order;
    }
    // The first descriptor that tells two elements apart decides. With no descriptors nothing is
    // ever less, and the input order stands.
    guardedStableSort(order, [&](std::size_t a, std::size_t b) {
        for (std::size_t d = 0; d < descriptors.size(); ++d) {
            const ValueArray& column = keysOf(d);
            if (const int result = descriptors[d].compareValues(column[a], column[b]); result != 0) return result < 0;
        }
        return false;
    });
    return order;
}

std::vector<std::size_t> SortDescriptor::stableOrder(std::size_t count, const std::function<bool(std::size_t, std::size_t)>& less)
{
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    guardedStableSort(order, less);
    return order;
}

}  // namespace platform
