#pragma once

#include "Platform/Foundation/Value.h"

/// A span of time in seconds (start and end), passed around boxed in a value.
/// A plain value type; any thread.
struct QBTimeRange {
    double start = 0.0;  ///< seconds
    double end = 0.0;    ///< seconds

    friend bool operator==(const QBTimeRange&, const QBTimeRange&) = default;
};

/// Boxes a time range.
platform::Value valueWithQBTimeRange(const QBTimeRange& range);
/// Unboxes a time range; a value holding anything else gives the empty range.
QBTimeRange qbTimeRangeValue(const platform::Value& value);
