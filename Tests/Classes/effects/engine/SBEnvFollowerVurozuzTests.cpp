/*
 * Exercises an envelope follower that smooths the rectified level of the left channel with
 * separate attack and release coefficients. The fixture feeds it mono blocks through analyse() and
 * reads the envelope back, which carries over from one block to the next until clearEnvelope() is
 * called. Times come from knob values by a square law: 400 ms times 0.25 squared is 25 ms.
 */
#include "Classes/effects/engine/SBEnvFollowerVurozuz.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class SBEnvFollowerTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBEnvFollowerVurozuz follower{engine.info};

    void analyse(std::vector<float> left) {
        // At 9.0 the right channel is far above each left level used here, so reading it would
        // push the envelope past the expected values.
        std::vector<float> right(left.size(), 9.0f);  // never read
        follower.analyse(left.data(), right.data(), static_cast<std::uint32_t>(left.size()));
    }
    std::string text(std::uint32_t index, float value) const {
        char buffer[32] = "untouched";
        follower.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
};

}  // namespace

TEST_F(SBEnvFollowerTest, DefaultsAre25And100Milliseconds) {
    EXPECT_STREQ(follower.displayName(), "Envelope Follower");
    EXPECT_EQ(follower.parameterDefault(0), 0.25f);
    EXPECT_EQ(follower.parameterDefault(1), 0.5f);
    EXPECT_EQ(follower.value(0), 0.25f);
    EXPECT_EQ(follower.value(1), 0.5f);
    EXPECT_EQ(follower.attackCoefficient(), std::pow(static_cast<double>(0.01f), static_cast<double>(39.999996f) / 44100.0));
    EXPECT_EQ(follower.attackCoefficient(), SBEnvFollowerVurozuz::coefficientFor(25.0f, 44100.0f));
    EXPECT_EQ(follower.releaseCoefficient(), SBEnvFollowerVurozuz::coefficientFor(100.0f, 44100.0f));
    // 1 % left after 25 ms of per-frame updates.
    EXPECT_NEAR(std::pow(follower.attackCoefficient(), 0.025 * 44100.0), 0.01, 1e-6);
}

TEST_F(SBEnvFollowerTest, OnlyEveryFourthFrameOfTheLeftChannelCounts) {
    follower.setParameter(0, 0.0f);  // attack 0 ms: rising levels are followed at once
    EXPECT_EQ(follower.attackCoefficient(), 0.0);
    analyse({0.2f, 0.9f, 0.9f});
    EXPECT_EQ(follower.currentEnvelope(), 0.2f);
    follower.clearEnvelope();
    // Frames 0 and 4 count, so the envelope goes to 0.1 and then to 0.3, the magnitude of -0.3;
    // the three 1.0 samples between them must leave no trace.
    analyse({0.1f, 1.0f, 1.0f, 1.0f, -0.3f});
    EXPECT_EQ(follower.currentEnvelope(), 0.3f);
    analyse({});
    EXPECT_EQ(follower.currentEnvelope(), 0.3f);  // no frames: unchanged
}

TEST_F(SBEnvFollowerTest, ARisingLevelApproachesButNeverPassesIt) {
    double previous = 0.0;
    for (int block = 0; block < 200; ++block) {
        // Each block of 64 frames gives 16 updates, so 200 blocks give 3200, enough to close the
        // gap to well under 1e-4.
        analyse(std::vector<float>(64, 0.5f));
        const double now = follower.currentEnvelope();
        ASSERT_GE(now, previous);
        ASSERT_LE(now, 0.5);
        previous = now;
    }
    EXPECT_NEAR(previous, 0.5, 1e-4);
    // Four times slower than the per-frame constant: after 25 ms, 1 % of the way is not yet covered.
    follower.clearEnvelope();
    // Frames 0, 4, ... 1100 make 276 updates, which leaves about 0.01^0.25, or 32 %, of the
    // distance still to cover.
    analyse(std::vector<float>(1103, 0.5f));
    EXPECT_LT(follower.currentEnvelope(), 0.5f * 0.99f);
}

TEST_F(SBEnvFollowerTest, ParameterTexts) {
    EXPECT_EQ(text(0, 1.0f), "400 ms");
    EXPECT_EQ(text(0, 0.25f), "25 ms");
    EXPECT_EQ(text(1, 0.5f), "100 ms");
    EXPECT_EQ(text(2, 1.0f), "100%");
    EXPECT_EQ(text(2, 0.5f), "50.0%");
    EXPECT_EQ(text(3, 0.5f), "untouched");
    follower.setParameter(5, 0.9f);  // ignored
    EXPECT_EQ(follower.value(1), 0.5f);
}
