#include "Platform/Foundation/SortDescriptor.h"

#include "Platform/Foundation/KeyValueCoding.h"

#include <algorithm>

namespace platform {

SortDescriptor::SortDescriptor(KeyPath path, SortDirection direction, Comparator comparator)
    : _path(std::move(path)), _direction(direction), _comparator(std::move(comparator))
{
    if (!_comparator) _comparator = &Value::compare;
}

int SortDescriptor::compareValues(const Value& a, const Value& b) const
{
    const int order = _comparator(a, b);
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

}  // namespace

std::vector<std::size_t> SortDescriptor::sortedOrder(const ValueArray& elements, const std::vector<SortDescriptor>& descriptors)
{
    std::vector<ValueArray> keys(descriptors.size());
    for (std::size_t d = 0; d < descriptors.size(); ++d) {
        keys[d].reserve(elements.size());
        const KeyPath& path = descriptors[d].keyPath();
        const bool itself = namesTheElementItself(path);
        for (const Value& element : elements) keys[d].push_back(itself ? element : valueForKeyPathOfValue(element, path));
    }
    return stableOrder(elements.size(), [&](std::size_t a, std::size_t b) {
        for (std::size_t d = 0; d < descriptors.size(); ++d) {
            const int order = descriptors[d].compareValues(keys[d][a], keys[d][b]);
            if (order != 0) return order < 0;
        }
        return false;
    });
}

// A bottom-up merge sort with every index checked against its range: the standard sorts
// may run past the ends when a comparator contradicts itself, and comparators here read
// settings that may change in the middle of a sort.
std::vector<std::size_t> SortDescriptor::stableOrder(std::size_t count, const std::function<bool(std::size_t, std::size_t)>& less)
{
    std::vector<std::size_t> order(count), scratch(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    constexpr std::size_t kRun = 16;
    for (std::size_t start = 0; start < count; start += kRun) {
        const std::size_t end = std::min(start + kRun, count);
        for (std::size_t i = start + 1; i < end; ++i) {
            const std::size_t moving = order[i];
            std::size_t j = i;
            while (j > start && less(moving, order[j - 1])) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = moving;
        }
    }
    for (std::size_t width = kRun; width < count; width *= 2) {
        for (std::size_t left = 0; left < count; left += 2 * width) {
            const std::size_t middle = std::min(left + width, count), right = std::min(left + 2 * width, count);
            std::size_t a = left, b = middle, out = left;
            while (a < middle && b < right) scratch[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
            while (a < middle) scratch[out++] = order[a++];
            while (b < right) scratch[out++] = order[b++];
        }
        order.swap(scratch);
    }
    return order;
}

}  // namespace platform
