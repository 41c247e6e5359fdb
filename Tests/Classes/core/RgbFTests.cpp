/*
 * Checks that a colour keeps the order of its components and survives being boxed in a value.
 */
#include "Classes/core/RgbF.h"

#include "Classes/core/QBTimeRange.h"

#include <gtest/gtest.h>

namespace {

TEST(RgbFTest, MakeKeepsTheComponentsInOrder)
{
    const RgbF colour = QBRgbFMake(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(colour.red, 0.1f);
    EXPECT_EQ(colour.green, 0.2f);
    EXPECT_EQ(colour.blue, 0.3f);
    EXPECT_EQ(colour.alpha, 0.4f);
}

TEST(RgbFTest, RoundTripsThroughAValueAndRefusesOtherBoxes)
{
    const RgbF colour{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(RGBFloatColorValue(valueWithRGBFloatColor(colour)), colour);
    // A box of another type, or a plain string, gives the zero colour and no error.
    EXPECT_EQ(RGBFloatColorValue(valueWithQBTimeRange({1, 2})), RgbF{});
    EXPECT_EQ(RGBFloatColorValue(platform::Value("red")), RgbF{});
}

}  // namespace
