/*
 * Checks the built-in wavetables against reference samples, then their layout and a few shapes.
 * Each table holds one cycle of 1024 samples plus a closing one, with a matching table of
 * differences between neighbours, so a reader can interpolate as sample + fraction * difference
 * without wrapping the index.
 */
#include "Classes/effects/engine/SBWavetable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

TEST(SBWavetableTest, SamplesAtTheQuarterPoints) {
    struct Row {
        std::size_t table;
        std::array<float, 5> samples;  // at 0, 256, 512, 768 and 1023
    };
    const Row rows[] = {
        {0, {0.981445f, 0.43338f, -0.055786f, -0.46344f, -0.48764f}},
        {1, {0.0f, 1.0f, 0.0f, -1.0f, -0.006136f}},
        {2, {0.997955f, 0.831604f, -0.998138f, -0.831757f, -0.693634f}},
        {3, {0.003143f, 0.853424f, -0.002197f, -0.852539f, -0.00238f}},
        {4, {0.127258f, 0.844788f, -0.067902f, -0.844971f, -0.181244f}},
        {5, {0.205627f, 0.59613f, -0.073334f, -0.624817f, -0.282715f}},
    };
    constexpr std::size_t kAt[] = {0, 256, 512, 768, 1023};
    for (const Row& row : rows) {
        const auto samples = wavetableSamples(row.table);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(samples[kAt[k]], row.samples[k], 1e-6) << "table " << row.table << " at " << kAt[k];
    }
}

TEST(SBWavetableTest, TablesCloseTheCycleStayInRangeAndCarryTheirDifferences) {
    for (std::size_t t = 0; t < kWavetableCount; ++t) {
        const auto samples = wavetableSamples(t);
        const auto differences = wavetableDifferences(t);
        // Entry 1024 repeats entry 0 so that the last step of the cycle leads back to its start.
        EXPECT_EQ(samples[1024], samples[0]);
        for (std::size_t i = 0; i < kWavetableLength; ++i) {
            ASSERT_LE(std::fabs(samples[i]), 1.0f) << t << " " << i;
            ASSERT_EQ(differences[i], samples[i + 1] - samples[i]);
        }
        EXPECT_EQ(differences[1024], differences[0]);
    }
    // The sine is computed in double and narrowed once; doing it in float could miss this exact
    // comparison.
    EXPECT_EQ(wavetableSamples(1)[100], static_cast<float>(std::sin(2.0 * M_PI * 100.0 / 1024.0)));
}

TEST(SBWavetableTest, ShapesHaveTheirPeaksWhereDescribed) {
    const auto triangle = wavetableSamples(3);
    const auto peak = std::max_element(triangle.begin(), triangle.begin() + 512);
    EXPECT_GT(peak - triangle.begin(), 256);  // slightly after the quarter point
    EXPECT_NEAR(*peak, 0.92f, 1e-3);
    const auto drooping = wavetableSamples(2);
    // 511 is the last sample before the jump to about -1 at 512.
    EXPECT_NEAR(drooping[511], 0.71f, 0.02f);  // +1 sagging over the first half
    EXPECT_LT(drooping[511], drooping[256]);
}
