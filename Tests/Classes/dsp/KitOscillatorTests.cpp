/*
 * Checks the values of each waveform at given phases, the phase lead of the second channel, and
 * that refused settings leave the former ones in force. Phases are counted in cycles, so 0.25 is a
 * quarter turn.
 */
#include "Classes/dsp/KitOscillator.h"

#include <gtest/gtest.h>

struct WaveformCase {
    int setting;
    double phase;  // cycles
    double value;
};

class KitOscillatorWaveformTest : public ::testing::TestWithParam<WaveformCase> {};

TEST_P(KitOscillatorWaveformTest, EachWaveformRisesThroughZeroAtPhaseZero) {
    KitOscillator oscillator;
    ASSERT_TRUE(oscillator.setWaveform(GetParam().setting));
    EXPECT_NEAR(oscillator.valueFor(0, GetParam().phase), GetParam().value, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Table, KitOscillatorWaveformTest,
                         ::testing::Values(WaveformCase{0, 0.25, 1.0}, WaveformCase{0, 0.75, -1.0},
                                           WaveformCase{1, 0.125, 0.5}, WaveformCase{1, 0.5, 0.0},
                                           WaveformCase{2, 0.25, 0.5}, WaveformCase{2, 0.75, -0.5},
                                           WaveformCase{3, 0.25, 0.0}, WaveformCase{3, 0.6, 0.0}));

TEST(KitOscillatorTest, TheChannelOffsetLeadsByQuarterCyclesAndBadSettingsAreRefused) {
    KitOscillator oscillator;
    oscillator.prepare(1000.0);
    EXPECT_TRUE(oscillator.setChannelOffset(1));
    EXPECT_NEAR(oscillator.valueFor(1), 1.0, 1e-12);  // a quarter cycle ahead: the sine's crest
    // 250 frames at 1 Hz and 1000 frames per second move both channels by 0.25: channel 0 reaches
    // the crest and channel 1 the zero at half a cycle.
    oscillator.advance(250, 1.0);  // a quarter cycle at 1 Hz
    EXPECT_NEAR(oscillator.valueFor(0), 1.0, 1e-12);
    EXPECT_NEAR(oscillator.valueFor(1), 0.0, 1e-12);
    EXPECT_FALSE(oscillator.setChannelOffset(4));
    EXPECT_FALSE(oscillator.setWaveform(4));
    EXPECT_FALSE(oscillator.setWaveform(-1));
    EXPECT_EQ(oscillator.channelOffset(), 1);
    EXPECT_EQ(oscillator.waveform(), KitOscillator::Waveform::sine);
    oscillator.reset();
    EXPECT_NEAR(oscillator.valueFor(0), 0.0, 1e-12);
}
