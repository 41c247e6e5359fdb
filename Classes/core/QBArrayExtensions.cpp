/*
 * Moves one element within a value list by erasing and reinserting it.
 */
#include "Classes/core/QBArrayExtensions.h"

#include <iterator>
#include <utility>

void QBArrayExtensions::moveObjectFromIndexToIndex(platform::ValueArray& list, std::size_t from, std::size_t to)
{
    if (from == to || from >= list.size()) return;
    platform::Value moved = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // Moving 0 to 2 in A B C first leaves B C, so A is appended.
    if (to >= list.size()) list.push_back(std::move(moved));
    else list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
}
