/*
 * Checks the filter bank against one lane's recursion worked by hand: a tick takes one input per
 * lane and overwrites it with that lane's chosen output, while a zeroed bank must stay near zero.
 */
#include "Classes/effects/engine/SBSvfBank.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(SBSvfBankTest, EveryLaneRunsItsOwnRecursion) {
    SBSvfBank bank;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bank.low.data()) % 16, 0u);
    for (std::size_t lane = 0; lane < SBSvfBank::kLanes; ++lane) {
        bank.frequency[lane] = 0.01f * static_cast<float>(lane + 1);
        bank.damping[lane] = 0.5f;
    }
    bank.setOutput(1, SBSvfBank::Output::low);
    bank.setOutput(2, SBSvfBank::Output::high);

    // One lane by hand, over a few frames of a step input.
    float low = 0, high = 0, band = 0;
    for (int frame = 0; frame < 5; ++frame) {
        SBSvfBank::Lanes values;
        values.fill(1.0f);
        bank.tick(values);
        const float f = 0.01f * 3.0f;
        // The order matters: high reads the previous frame's band and low, band the new high, and
        // low the new band. From rest, frame 0 gives about 1, 0.03 and 0.0009.
        high = 1.0f - 0.5f * band - low - 1e-10f;
        band = band + f * high + 1e-10f;
        low = low + f * band - 1e-10f;
        EXPECT_EQ(values[2], high) << frame;
        EXPECT_EQ(values[1], bank.low[1]);
        EXPECT_EQ(values[0], bank.band[0]);
        EXPECT_NE(values[0], values[31]);
    }
}

TEST(SBSvfBankTest, AZeroBankStaysNearZero) {
    SBSvfBank bank;
    SBSvfBank::Lanes values{};
    bank.tick(values);
    for (const float v : values) EXPECT_NEAR(v, 0.0f, 1e-9f);
}
