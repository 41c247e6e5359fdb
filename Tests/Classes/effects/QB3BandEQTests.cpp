/*
 * Tests the three-band equaliser by running signals through it and measuring the result: gain at
 * chosen frequencies, exact pass-through at 0 dB, gliding gain changes, and the decay to silence.
 * Processing works in place on a left and a right buffer, so tests that compare with the input
 * keep a copy first. Most measurements set the gains, call prepare() with a sample rate and then
 * render in blocks.
 */
#include "Classes/effects/QB3BandEQ.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using qbtest::SignalProbe;
using Band = QB3BandEQ::Band;

namespace {

// Goes through the parameter ID instead of the named setters, which also checks that a band's enum
// value is its parameter ID.
void setGain(QB3BandEQ& eq, Band band, float gainDb) {
    eq.setParameterValueForID(gainDb, static_cast<std::int32_t>(band));
}

// Gain at 0 Hz: a constant signal, measured after the shelf has settled.
double constantGainDb(QB3BandEQ& eq) {
    std::vector<float> left(44100, 0.25f);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(eq, left, right, 512);
    // Reads only the last sample, when the start-up is over. At -24 dB the input of 0.25 comes out
    // near 0.0158, and the ratio 0.063 converts back to -24.
    return SignalProbe::toDb(left.back() / 0.25);
}

TEST(QB3BandEQTest, AtZeroDecibelsTheOutputIsTheInputSampleForSample) {
    QB3BandEQ eq;
    eq.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::noise(10000, 1);
    std::vector<float> right = SignalProbe::noise(10000, 2);
    const std::vector<float> inputLeft = left;
    const std::vector<float> inputRight = right;
    SignalProbe::processInBlocks(eq, left, right, 512);
    // Exact equality on purpose: a band at 0 dB must not be computed at all, since filter
    // arithmetic could round samples differently even at unity gain.
    EXPECT_EQ(left, inputLeft);
    EXPECT_EQ(right, inputRight);
}

struct BandCase {
    Band band;
    float gainDb;
    double frequencyHz;  // 0 for a constant signal
    double expectedDb;
    // Allowed error in dB. It is wider for points away from a band's corner or centre, where the
    // response only approaches its final value.
    double toleranceDb;
};

class QB3BandEQGainTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(QB3BandEQGainTest, ShapesTheBandByItsGain) {
    const BandCase c = GetParam();
    QB3BandEQ eq;
    setGain(eq, c.band, c.gainDb);
    eq.prepare(SignalProbe::kSampleRateHz);
    // A sine of 0 Hz would be constant zero, so gain at 0 Hz needs a signal of its own.
    const double measured = c.frequencyHz == 0.0 ? constantGainDb(eq) : SignalProbe::steadyGainDb(eq, c.frequencyHz);
    EXPECT_NEAR(measured, c.expectedDb, c.toleranceDb);
}

// A shelf reaches half its decibel gain at its corner, so -24 dB measures -12 dB at 264 Hz for the
// low band and at 3300 Hz for the high band. The centre band has its full gain at 1000 Hz. The
// remaining rows check that a band reaches its gain well inside its range and leaves distant
// frequencies nearly alone.
INSTANTIATE_TEST_SUITE_P(Table, QB3BandEQGainTest,
                         ::testing::Values(BandCase{Band::low, -24.0f, 0.0, -24.0, 0.05},
                                           BandCase{Band::low, -24.0f, 264.0, -12.0, 0.05},
                                           BandCase{Band::low, -24.0f, 5000.0, 0.0, 0.5},
                                           BandCase{Band::low, 6.0f, 40.0, 6.0, 0.3},
                                           BandCase{Band::center, 6.0f, 1000.0, 6.0, 0.05},
                                           BandCase{Band::center, -24.0f, 1000.0, -24.0, 0.05},
                                           BandCase{Band::center, 6.0f, 20.0, 0.0, 0.3},
                                           BandCase{Band::high, -24.0f, 3300.0, -12.0, 0.05},
                                           BandCase{Band::high, -24.0f, 100.0, 0.0, 0.5},
                                           BandCase{Band::high, 6.0f, 18000.0, 6.0, 0.5}));

TEST(QB3BandEQTest, BandsAddUpInSeries) {
    QB3BandEQ eq;
    eq.setLowGain(-24.0f);
    eq.setCenterGain(6.0f);
    eq.setHighGain(-24.0f);
    eq.prepare(SignalProbe::kSampleRateHz);
    // At 1 kHz each shelf contributes a little; the sum of the three single-band gains holds.
    double single = 0.0;
    // Filters in series multiply their gains, which means their decibels add. Each band is
    // measured alone in a fresh equaliser with the gain the combined one holds.
    for (Band band : {Band::low, Band::center, Band::high}) {
        QB3BandEQ one;
        setGain(one, band, eq.gain(band));
        one.prepare(SignalProbe::kSampleRateHz);
        single += SignalProbe::steadyGainDb(one, 1000.0);
    }
    EXPECT_NEAR(SignalProbe::steadyGainDb(eq, 1000.0), single, 0.01);
}

TEST(QB3BandEQTest, RefusesGainsOutsideItsRangeAndUnknownIDs) {
    QB3BandEQ eq;
    eq.setLowGain(-10.0f);
    // Out of range is refused, not clamped: the gain stays at -10 and does not move to -24.
    eq.setLowGain(-24.5f);
    EXPECT_FLOAT_EQ(eq.gain(Band::low), -10.0f);
    eq.setHighGain(24.0f);  // the bounds are included
    // Every ordered comparison with NaN is false, so a range check that only looks for values
    // below or above the bounds would let it through.
    eq.setHighGain(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(eq.gain(Band::high), 24.0f);
    eq.setCenterGain(-24.0f);
    // The IDs 3 and -1 belong to no band, so these calls must have no effect.
    eq.setParameterValueForID(3.0f, 3);
    eq.setParameterValueForID(3.0f, -1);
    EXPECT_FLOAT_EQ(eq.gain(Band::center), -24.0f);
    EXPECT_FLOAT_EQ(eq.gain(Band::low), -10.0f);
}

// The gain knobs jump when a controller sends a new value or the cut button is hit.
TEST(QB3BandEQTest, GainJumpOnASineGlidesWithoutAClick) {
    QB3BandEQ eq;
    eq.prepare(SignalProbe::kSampleRateHz);
    constexpr float kAmplitude = 0.25f;
    std::vector<float> left = SignalProbe::sine(264.0, 44100, kAmplitude);
    std::vector<float> right = left;
    // The gain changes fall on block starts, at samples 10240, 20480 and 30720. The last block is
    // short: 86 full blocks cover 44032 samples and leave 68.
    for (std::size_t done = 0; done < left.size(); done += 512) {
        if (done == 512 * 20)
            eq.setLowGain(6.0f);
        if (done == 512 * 40)
            eq.setLowGain(-24.0f);
        if (done == 512 * 60)
            eq.setLowGain(0.0f);
        eq.process(left.data() + done, right.data() + done, std::min<std::size_t>(512, left.size() - done));
    }
    // At most +6 dB on the shelf's corner (+3 dB there): the sine's own step, scaled.
    const double w = 2.0 * std::numbers::pi * 264.0 / 44100.0;
    // A sine moves by at most about amplitude times w per sample, here 0.25 * 0.0376 = 0.0094.
    // Scaled by 6 dB and a margin of 10 percent, the limit is about 0.0206. An instant gain change
    // near a peak would step far beyond that.
    EXPECT_LT(SignalProbe::largestStep(left), kAmplitude * w * std::pow(10.0, 6.0 / 20.0) * 1.1);
}

TEST(QB3BandEQTest, BackAtZeroDecibelsTheBandRingsOutAndIsSkippedAgain) {
    QB3BandEQ eq;
    eq.setCenterGain(6.0f);
    eq.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::noise(4096, 3);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(eq, left, right, 512);
    eq.setCenterGain(0.0f);
    std::vector<float> tailLeft(44100, 0.0f), tailRight(44100, 0.0f);  // glide and ring-out
    SignalProbe::processInBlocks(eq, tailLeft, tailRight, 512);
    std::vector<float> later = SignalProbe::noise(4096, 4);
    std::vector<float> laterRight = later;
    const std::vector<float> input = later;
    SignalProbe::processInBlocks(eq, later, laterRight, 512);
    // Bit-exact equality shows that the centre band has stopped running; leftover filter state or
    // continued processing would disturb the samples.
    EXPECT_EQ(later, input);
}

TEST(QB3BandEQTest, RingsOutToExactSilenceWithoutDenormals) {
    QB3BandEQ eq;
    eq.setLowGain(6.0f);
    eq.setCenterGain(-24.0f);
    eq.setHighGain(6.0f);
    eq.prepare(SignalProbe::kSampleRateHz);
    // Long enough for the decay to reach exact zero, which the last check requires.
    std::vector<float> left = SignalProbe::impulse(3 * 44100, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(eq, left, right, 512);
    // The state of a recursive filter shrinks through the denormal range as it decays, where
    // arithmetic is very slow on many processors. It has to be set to zero before such values
    // reach the output.
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
    EXPECT_EQ(left.back(), 0.0f);
}

TEST(QB3BandEQTest, RendersWithoutAllocatingAfterWarmUp) {
    QB3BandEQ eq;
    eq.setLowGain(-24.0f);  // glides while counted
    eq.setCenterGain(3.0f);
    eq.setHighGain(6.0f);
    // Allocating can block, which a real-time audio thread cannot afford, so the count has to be
    // exactly zero even while a gain is gliding.
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(eq, 512, 200), 0u);
}

TEST(QB3BandEQTest, PrepareKeepsTheGainsAndClearsTheHistory) {
    QB3BandEQ eq;
    eq.setLowGain(-12.0f);
    eq.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::noise(4096, 5);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(eq, left, right, 512);
    eq.prepare(48000.0);
    EXPECT_FLOAT_EQ(eq.gain(Band::low), -12.0f);
    std::vector<float> silenceLeft(512, 0.0f), silenceRight(512, 0.0f);
    // Silence goes in right after prepare(), so anything but zero in the output would be filter
    // history left from the noise.
    eq.process(silenceLeft.data(), silenceRight.data(), 512);
    EXPECT_EQ(SignalProbe::peak(silenceLeft), 0.0);
    EXPECT_EQ(SignalProbe::peak(silenceRight), 0.0);
}

TEST(QB3BandEQTest, StaysFiniteOnLoudNoiseAtExtremeGains) {
    QB3BandEQ eq;
    eq.setLowGain(24.0f);
    eq.setCenterGain(24.0f);
    eq.setHighGain(24.0f);
    eq.prepare(8000.0);  // the high shelf sits close to half the sample rate
    std::vector<float> left = SignalProbe::noise(80000, 6);
    std::vector<float> right = SignalProbe::noise(80000, 7);
    // A NaN that enters a recursive filter's state would stay there and spoil every later sample,
    // so the equaliser has to clear it.
    left[1000] = std::numeric_limits<float>::quiet_NaN();
    SignalProbe::processInBlocks(eq, left, right, 4096);
    // Sample 1000 lies in the first block of 4096, which is left out of the check; the left
    // channel must have recovered from the second block on.
    EXPECT_TRUE(SignalProbe::allFinite(std::vector<float>(left.begin() + 4096, left.end())));
    // The right channel is checked from its first sample, because a NaN on the left must not
    // spread to it.
    EXPECT_TRUE(SignalProbe::allFinite(right));
}

}  // namespace
