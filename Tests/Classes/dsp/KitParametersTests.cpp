/*
 * Checks that a fixed set of float parameters keeps every value within its range, from
 * construction on, and that a refused set() reports false and changes nothing.
 */
#include "Classes/dsp/KitParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(KitParametersTest, SettingClampsToTheRangeAndRefusesUnknownIdsAndNaN) {
    using P = KitParameters<2>;
    P parameters({P::Range{0.0f, 1.0f}, P::Range{-2.0f, 2.0f}}, {0.5f, 9.0f});
    EXPECT_FLOAT_EQ(parameters.get(0), 0.5f);
    EXPECT_FLOAT_EQ(parameters.get(1), 2.0f);  // a starting value is clamped too
    EXPECT_TRUE(parameters.set(1, -7.0f));
    EXPECT_FLOAT_EQ(parameters.get(1), -2.0f);
    EXPECT_FALSE(parameters.set(0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FLOAT_EQ(parameters.get(0), 0.5f);
    EXPECT_FALSE(parameters.set(2, 0.1f));
    EXPECT_FALSE(parameters.set(-1, 0.1f));
    // Reading an unknown id gives 0 instead of failing.
    EXPECT_FLOAT_EQ(parameters.get(2), 0.0f);
    EXPECT_FLOAT_EQ(parameters.range(1).minimum, -2.0f);
}
