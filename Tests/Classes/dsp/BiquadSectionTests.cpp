/*
 * Runs short signals through one stereo filter section and compares the results with values worked
 * out by hand or with a second section. The state left behind by process() is the main subject: it
 * must carry over between blocks, stay separate per channel, and be cleaned by sanitizeState() or
 * emptied by reset().
 */
#include "Classes/dsp/BiquadSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(BiquadSectionTest, ComputesTheDifferenceEquationPerChannel) {
    BiquadSection section;
    section.setCoefficients({0.5f, 0.25f, 0.0f, -0.5f, 0.0f});  // y = 0.5x + 0.25x[-1] + 0.5y[-1]
    std::vector<float> left{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<float> right{0.0f, 2.0f, 0.0f, 0.0f};
    section.process(left.data(), right.data(), 4);
    // Left: 0.5, then 0.25 + 0.25 = 0.5, then halved each time. These values are exact in binary,
    // so exact comparison works.
    EXPECT_EQ(left, (std::vector<float>{0.5f, 0.5f, 0.25f, 0.125f}));
    EXPECT_EQ(right, (std::vector<float>{0.0f, 1.0f, 1.0f, 0.5f}));
}

TEST(BiquadSectionTest, KeepsItsStateAcrossBlocks) {
    BiquadSection whole;
    BiquadSection split;
    const BiquadCoefficients c{0.2f, 0.4f, 0.2f, -0.6f, 0.2f};
    whole.setCoefficients(c);
    split.setCoefficients(c);
    std::vector<float> a(64), b(64);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = std::sin(0.3f * static_cast<float>(i));
    std::vector<float> a2 = a, b2 = b;
    whole.process(a.data(), b.data(), 64);
    // The cut at 23 falls at an odd place; state lost there would change the samples after it.
    split.process(a2.data(), b2.data(), 23);
    split.process(a2.data() + 23, b2.data() + 23, 41);
    EXPECT_EQ(a, a2);
    EXPECT_EQ(b, b2);
}

TEST(BiquadSectionTest, SanitizingClearsNonFiniteStateAndFlushesTinyState) {
    BiquadSection section;
    section.setCoefficients({1.0f, 0.0f, 0.0f, -0.999f, 0.0f});
    float left = std::numeric_limits<float>::quiet_NaN();
    float right = 1.0e-20f;
    section.process(&left, &right, 1);
    EXPECT_FALSE(section.isQuieterThan(1.0f));
    section.sanitizeState();
    EXPECT_TRUE(section.isQuieterThan(std::numeric_limits<float>::min()));
    float nextLeft = 0.5f;
    float nextRight = 0.0f;
    section.process(&nextLeft, &nextRight, 1);
    // Exactly the input: the NaN is gone from the left channel. On the right, a leftover of 1e-20
    // would show as a value other than zero.
    EXPECT_EQ(nextLeft, 0.5f);
    EXPECT_EQ(nextRight, 0.0f);
}

TEST(BiquadSectionTest, ResetClearsTheState) {
    BiquadSection section;
    section.setCoefficients({1.0f, 0.0f, 0.0f, -0.9f, 0.0f});
    float left = 1.0f;
    float right = 1.0f;
    section.process(&left, &right, 1);
    EXPECT_FALSE(section.isQuieterThan(0.5f));
    section.reset();
    EXPECT_TRUE(section.isQuieterThan(std::numeric_limits<float>::min()));
}

}  // namespace
