/*
 * Checks reads from a delay line at whole, fractional and out-of-range delays, after its memory
 * has wrapped and after a reset. The expected values follow from the ramp written by rampLine(),
 * where the newest sample is one frame back.
 */
#include "Classes/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A ramp 1, 2, 3, … makes every read show which frame it came from.
DelayLine rampLine(std::uint32_t maxDelayFrames, int samples) {
    DelayLine line;
    line.prepare(maxDelayFrames);
    for (int i = 1; i <= samples; ++i)
        line.write(static_cast<float>(i));
    return line;
}

struct ReadCase {
    double delayFrames;
    float expected;  // after writing 1 … 20
};

class DelayLineReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DelayLineReadTest, ReadsTheSampleThatManyFramesBack) {
    // With 20 as the last value written, a delay of d frames reads 21 - d: 1 gives 20, 10 gives
    // 11, and 2.25 lies between 19 and 18 at 18.75.
    const DelayLine line = rampLine(10, 20);
    EXPECT_FLOAT_EQ(line.read(GetParam().delayFrames), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DelayLineReadTest,
                         ::testing::Values(ReadCase{1.0, 20.0f}, ReadCase{2.0, 19.0f}, ReadCase{10.0, 11.0f},
                                           ReadCase{2.25, 18.75f},  // between frames: linear
                                           ReadCase{0.0, 20.0f},  // below one frame: one frame
                                           ReadCase{50.0, 11.0f},  // beyond the maximum: the maximum
                                           ReadCase{std::numeric_limits<double>::quiet_NaN(), 20.0f}));

TEST(DelayLineTest, WrapsAroundItsMemory) {
    const DelayLine line = rampLine(5, 1000);
    EXPECT_FLOAT_EQ(line.read(1.0), 1000.0f);
    EXPECT_FLOAT_EQ(line.read(5.0), 996.0f);
    EXPECT_FLOAT_EQ(line.read(4.5), 996.5f);
}

TEST(DelayLineTest, ResetFillsItWithSilence) {
    DelayLine line = rampLine(8, 8);
    line.reset();
    // The half steps also cover reads that mix two neighbouring frames.
    for (double d = 1.0; d <= 8.0; d += 0.5)
        EXPECT_EQ(line.read(d), 0.0f) << d;
}

}  // namespace
