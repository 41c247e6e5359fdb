/*
 * Compares the two side gains of applyCrossfade() with a table of curve styles and fader
 * positions, including unknown styles and a position outside 0..1.
 */
#include "Classes/dsp/DJAudioUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct CurveCase {
    std::int32_t style;
    float x;
    float volume1;
    float volume2;
};
class DJAudioUtilsCrossfadeTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(DJAudioUtilsCrossfadeTest, GivesBothSideGains)
{
    const CurveCase& c = GetParam();
    // No gain in the table is negative, so an output that was never written fails the comparison.
    float volume1 = -1.0f;
    float volume2 = -1.0f;
    DJAudioUtils::applyCrossfade(c.x, c.style, volume1, volume2);
    EXPECT_NEAR(volume1, c.volume1, 1e-5);
    EXPECT_NEAR(volume2, c.volume2, 1e-5);
}

const float kHalfPower = static_cast<float>(std::sqrt(0.5));
// The angle is 1.125 × pi / 4, about 0.884 rad, which gives gains of about 0.634 and 0.773.
const float kStyle5At075 = static_cast<float>((0.125 + 1.0) * std::numbers::pi / 4.0);

// Styles 9 and -1 expect the same straight line as style 0. Style 2 already expects both sides at
// full level at 0.01, while style 4 dips to about 0.293 each in the middle.
INSTANTIATE_TEST_SUITE_P(
    Table, DJAudioUtilsCrossfadeTest,
    ::testing::Values(CurveCase{0, 0.25f, 0.75f, 0.25f}, CurveCase{9, 0.25f, 0.75f, 0.25f},
                      CurveCase{-1, 1.0f, 0.0f, 1.0f}, CurveCase{1, 0.5f, 1.0f, 1.0f}, CurveCase{1, 0.75f, 0.5f, 1.0f},
                      CurveCase{1, 0.25f, 1.0f, 0.5f}, CurveCase{2, 0.0f, 1.0f, 0.0f}, CurveCase{2, 1.0f, 0.0f, 1.0f},
                      CurveCase{2, 0.01f, 1.0f, 1.0f}, CurveCase{3, 0.5f, kHalfPower, kHalfPower},
                      CurveCase{3, 0.0f, 1.0f, 0.0f}, CurveCase{4, 0.5f, 1.0f - kHalfPower, 1.0f - kHalfPower},
                      CurveCase{4, 0.0f, 1.0f, 0.0f}, CurveCase{5, 0.5f, kHalfPower, kHalfPower},
                      CurveCase{5, 0.75f, std::cos(kStyle5At075), std::sin(kStyle5At075)},
                      CurveCase{6, 0.5f, kHalfPower, kHalfPower}, CurveCase{7, 1.0f, 0.0f, 1.0f},
                      CurveCase{0, 1.5f, 0.0f, 1.0f}));  // out of range: limited to 0..1

}  // namespace
