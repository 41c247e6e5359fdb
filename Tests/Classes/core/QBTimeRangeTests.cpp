/*
 * Checks that a time range survives being boxed in a platform value, and that unboxing a value
 * that holds something else gives the default range.
 */
#include "Classes/core/QBTimeRange.h"

#include "Classes/core/RgbF.h"

#include <gtest/gtest.h>

namespace {

TEST(QBTimeRangeTest, RoundTripsThroughAValue)
{
    const QBTimeRange range{1.5, 42.25};
    const platform::Value boxed = valueWithQBTimeRange(range);
    EXPECT_EQ(boxed.kind(), platform::ValueKind::boxed);
    EXPECT_EQ(qbTimeRangeValue(boxed), range);
}

TEST(QBTimeRangeTest, AValueOfAnotherKindGivesTheEmptyRange)
{
    EXPECT_EQ(qbTimeRangeValue(platform::Value(3.0)), QBTimeRange{});
    // A wrapped colour must not be read as a range either.
    EXPECT_EQ(qbTimeRangeValue(valueWithRGBFloatColor(RgbF{1, 1, 1, 1})), QBTimeRange{});
}

}  // namespace
