/*
 * Checks how a high-pass filter turns its knob into a cutoff frequency and a boost, both for a
 * table of knob positions and for a filter whose knob has not been applied yet.
 */
#include "Classes/effects/BCHighPassFilter.h"

#include "Support/EffectRenderer.h"

#include <gtest/gtest.h>

namespace {
const platform::StreamFormat kFormat = platform::StreamFormat::render(2);

struct CutoffCase {
    float knob;
    float frequencyHz;
    float boostDb;
};

}  // namespace

class BCHighPassFilterMappingTest : public ::testing::TestWithParam<CutoffCase> {};

TEST_P(BCHighPassFilterMappingTest, KnobOpensTheCutoffOnACubeAndDropsTheBoostBelow500Hz) {
    auto filter = platform::make<BCHighPassFilter>();
    ASSERT_TRUE(filter->initWithFormat(kFormat, 512));
    filter->setEnabled(true);
    filter->setParameterValue(GetParam().knob);
    // One silent block is rendered before the values are read, because the starting values hold
    // until the knob is applied.
    qbtest::EffectRenderer(*filter).renderMono(std::vector<float>(512, 0.0f));
    EXPECT_NEAR(filter->frequencyHz(), GetParam().frequencyHz, 0.01);
    EXPECT_EQ(filter->boostDb(), GetParam().boostDb);
}

// The cutoff is 20 + knob³ × 11980 Hz: a knob of 0.5 gives 20 + 0.125 × 11980 = 1517.5. The last
// two rows lie on either side of 500 Hz, where the boost changes between 0 and 10 dB.
INSTANTIATE_TEST_SUITE_P(Table, BCHighPassFilterMappingTest,
                         ::testing::Values(CutoffCase{0.0f, 20.0f, 0.0f}, CutoffCase{0.5f, 1517.5f, 10.0f},
                                           CutoffCase{1.0f, 12000.0f, 10.0f},
                                           CutoffCase{0.3f, 20.0f + 0.027f * 11980.0f, 0.0f},  // 343.5 Hz
                                           CutoffCase{0.4f, 20.0f + 0.064f * 11980.0f, 10.0f}));  // 786.7 Hz

TEST(BCHighPassFilterTest, StartsAt20HzWithBoostUntilTheKnobIsApplied) {
    auto filter = platform::make<BCHighPassFilter>();
    EXPECT_NEAR(filter->frequencyHz(), 20.0f, 0.01);
    EXPECT_EQ(filter->boostDb(), 10.0f);
}
