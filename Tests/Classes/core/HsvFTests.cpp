/*
 * Checks the conversions between RgbF and HsvF in both directions. Hue is a fraction of a full
 * turn, so green lies at 1/3 and not at 120, and alpha passes through unchanged. The tables cover
 * pure colours, greys and hues at or beyond the ends of the range.
 */
#include "Classes/core/HsvF.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ToHsvCase {
    RgbF rgb;
    HsvF hsv;
};

class HsvFFromRgbTest : public ::testing::TestWithParam<ToHsvCase> {};

TEST_P(HsvFFromRgbTest, ConvertsToHueSaturationValue)
{
    const HsvF hsv = QBRgbFToHsvF(GetParam().rgb);
    EXPECT_NEAR(hsv.hue, GetParam().hsv.hue, 1e-6);
    EXPECT_NEAR(hsv.saturation, GetParam().hsv.saturation, 1e-6);
    EXPECT_NEAR(hsv.value, GetParam().hsv.value, 1e-6);
    // Compared exactly, unlike the other components, because alpha takes no part in the
    // arithmetic.
    EXPECT_EQ(hsv.alpha, GetParam().rgb.alpha);
}

// Magenta has red as its largest component, so its hue is (0 - 1) / 1 = -1 sixth, which wraps to
// 5/6. Grey and black have no spread between components, and their hue and saturation are defined
// as 0.
INSTANTIATE_TEST_SUITE_P(Table, HsvFFromRgbTest,
                         ::testing::Values(ToHsvCase{{1, 0, 0, 1}, {0, 1, 1, 1}},
                                           ToHsvCase{{0, 1, 0, 1}, {1.0f / 3, 1, 1, 1}},
                                           ToHsvCase{{0, 0, 1, 1}, {2.0f / 3, 1, 1, 1}},
                                           ToHsvCase{{1, 0, 1, 0.5f}, {5.0f / 6, 1, 1, 0.5f}},  // negative sixths wrap
                                           ToHsvCase{{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}},
                                           ToHsvCase{{0, 0, 0, 1}, {0, 0, 0, 1}},
                                           ToHsvCase{{1, 0.5f, 0, 1}, {1.0f / 12, 1, 1, 1}}));

struct ToRgbCase {
    HsvF hsv;
    RgbF rgb;
};

class HsvFToRgbTest : public ::testing::TestWithParam<ToRgbCase> {};

TEST_P(HsvFToRgbTest, ConvertsToRedGreenBlue)
{
    const RgbF rgb = QBHsvFToRgbF(GetParam().hsv);
    EXPECT_NEAR(rgb.red, GetParam().rgb.red, 1e-6);
    EXPECT_NEAR(rgb.green, GetParam().rgb.green, 1e-6);
    EXPECT_NEAR(rgb.blue, GetParam().rgb.blue, 1e-6);
    EXPECT_EQ(rgb.alpha, GetParam().hsv.alpha);
}

// A hue of 1/12 is half of the first sixth, so green has risen to 0.5. A hue of 1 gives magenta
// where 0 gives red, so a caller that wants a full turn to mean red has to wrap it first.
INSTANTIATE_TEST_SUITE_P(Table, HsvFToRgbTest,
                         ::testing::Values(ToRgbCase{{0, 1, 1, 1}, {1, 0, 0, 1}},
                                           ToRgbCase{{2.0f / 3, 1, 1, 1}, {0, 0, 1, 1}},
                                           ToRgbCase{{0.5f, 0, 0.3f, 0.2f}, {0.3f, 0.3f, 0.3f, 0.2f}},
                                           // a hue of exactly one turn takes the last sector at f = 0
                                           ToRgbCase{{1, 1, 1, 1}, {1, 0, 1, 1}},
                                           ToRgbCase{{-0.25f, 1, 1, 1}, {1, 0, 0.5f, 1}},  // negative: last sector too
                                           ToRgbCase{{1.0f / 12, 1, 1, 1}, {1, 0.5f, 0, 1}}));

TEST(HsvFTest, ANaNHueFallsInTheLastSector)
{
    // Blue is left unchecked: in the last sector it depends on the position within the sector,
    // which is not a number here. Red is the plain value and green is 0 at full saturation.
    const RgbF rgb = QBHsvFToRgbF({std::numeric_limits<float>::quiet_NaN(), 1, 0.8f, 1});
    EXPECT_EQ(rgb.red, 0.8f);
    EXPECT_EQ(rgb.green, 0.0f);
}

TEST(HsvFTest, MakeKeepsTheComponentsInOrder)
{
    EXPECT_EQ(QBHsvFMake(0.1f, 0.2f, 0.3f, 0.4f), (HsvF{0.1f, 0.2f, 0.3f, 0.4f}));
}

}  // namespace
