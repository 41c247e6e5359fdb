#pragma once

#include "Platform/Foundation/Value.h"

#include <cstddef>

/// Reordering of the program's value lists (the queue, presets). Class operations only; the
/// list owner's thread.
class QBArrayExtensions {
public:
    QBArrayExtensions() = delete;

    /// Takes the element at `from` out and inserts it at `to`, or appends it when `to` is not
    /// below the shortened list's length; nothing when the indexes are equal or `from` is
    /// past the end.
    static void moveObjectFromIndexToIndex(platform::ValueArray& list, std::size_t from, std::size_t to);
};
