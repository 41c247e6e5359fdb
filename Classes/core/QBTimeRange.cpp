/*
 * Converts time ranges to boxed values and back; a mismatch yields 0.0 to 0.0.
 */
#include "Classes/core/QBTimeRange.h"

platform::Value valueWithQBTimeRange(const QBTimeRange& range)
{
    return platform::Value(platform::Boxed::of(range));
}

QBTimeRange qbTimeRangeValue(const platform::Value& value)
{
    return value.unbox<QBTimeRange>().value_or(QBTimeRange{});
}
