#include "Classes/dsp/PhaserKit.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using qbtest::SignalProbe;

struct StageCase {
    float setting;
    int stages;
};

class PhaserKitStageTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(PhaserKitStageTest, TheStageSettingGivesAnEvenCount) {
    PhaserKit kit(2, 44100.0f);
    kit.setParameter(PhaserKit::kStages, GetParam().setting);
    EXPECT_EQ(kit.stageCount(), GetParam().stages);
}

INSTANTIATE_TEST_SUITE_P(Table, PhaserKitStageTest,
                         ::testing::Values(StageCase{0.0f, 2}, StageCase{0.454167f, 6}, StageCase{0.5f, 8},
                                           StageCase{1.0f, 12}, StageCase{7.0f, 12}));

TEST(PhaserKitTest, AStandingSweepCutsANotchBelowTheCentre) {
    // Four stages without feedback at a standing sweep: the chain turns by 360 degrees at the
    // corner, by 180 where tan(pi f / fs) = tan(pi fc / fs) × (sqrt 2 - 1); half the chain
    // against half the dry signal cancels there.
    PhaserKit kit(1, 44100.0f);
    kit.setParameter(PhaserKit::kRate, 0.0f);
    kit.setParameter(PhaserKit::kDepth, 0.0f);
    kit.setParameter(PhaserKit::kFeedback, 0.0f);
    kit.setParameter(PhaserKit::kCentre, 0.5f);
    kit.setParameter(PhaserKit::kStages, 0.2f);
    const double centreHz = 100.0 * std::sqrt(80.0);
    const double notchHz =
        std::atan(std::tan(3.14159265358979 * centreHz / 44100.0) * (std::sqrt(2.0) - 1.0)) * 44100.0 / 3.14159265358979;
    std::vector<float> response = SignalProbe::impulse(16384, 0);
    float* channels[1] = {response.data()};
    ASSERT_EQ(kit.process(channels, channels, 16384), 0);
    EXPECT_NEAR(SignalProbe::deepestNotchHz(response, 100.0, centreHz), notchHz, notchHz * 0.01);
    EXPECT_LT(SignalProbe::responseDb(response, notchHz), -30.0);
}
