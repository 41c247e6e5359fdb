/*
 * Checks a ring modulator whose oscillator multiplies the input, by reading the targets its
 * parameters set and by rendering steady levels. A constant input is useful here because the
 * output then traces the modulating wave itself. Parameter and option changes are read back as
 * targets with no tick between; rendering tests set the parameters, call start() and then
 * alternate a tick with a block of up to 200 frames. Blocks are processed in place, and the
 * helpers return or measure the left channel.
 */
#include "Classes/effects/engine/SBRinger.h"

#include "EngineTiming.h"
#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using qbtest::SignalProbe;

namespace {

class SBRingerTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBRinger ringer{engine.info};

    std::string text(std::uint32_t index, float value) {
        char buffer[32] = "";
        ringer.parameterText(index, buffer, sizeof buffer, value);
        return buffer;
    }
    void run(std::vector<float>& left, std::vector<float>& right) {
        for (std::size_t done = 0; done < left.size(); done += 200) {
            ringer.controlTick();
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(200, left.size() - done));
            ringer.process(left.data() + done, right.data() + done, n);
        }
    }
    // A steady level of 0.5 through the ring modulator at `pitch`, `vca`, `amount` and `waveform`.
    std::vector<float> modulateLevel(float pitch, float vca, float amount, float waveform, std::size_t frames = 44100) {
        ringer.setParameter(0, pitch);
        ringer.setParameter(1, vca);
        ringer.setParameter(2, amount);
        ringer.setParameter(3, waveform);
        ringer.start();
        std::vector<float> left(frames, 0.5f), right = left;
        run(left, right);
        return left;
    }
};

// One row of the pitch table: range goes to option 0 and pitch to parameter 0; hertz and text are
// the expected results.
struct PitchCase {
    std::int32_t range;
    float pitch;
    float hertz;
    const char* text;
};

class SBRingerPitchTest : public SBRingerTest, public ::testing::WithParamInterface<PitchCase> {};

}  // namespace

TEST_P(SBRingerPitchTest, PitchGivesItsFrequencyAndText) {
    const PitchCase c = GetParam();
    // The range has to be chosen first, because both the frequency and the text for the same pitch
    // value depend on it.
    ringer.setOption(0, c.range);
    EXPECT_NEAR(ringer.frequencyOf(c.pitch), c.hertz, 0.01f);
    ringer.setParameter(0, c.pitch);
    EXPECT_EQ(ringer.frequency().target, static_cast<double>(ringer.frequencyOf(c.pitch)));
    EXPECT_EQ(text(0, c.pitch), c.text);
}

// Range 0 is exponential over seven octaves: 16.3516 x 2^(7 x 0.5) = 184.998 Hz, and its text runs
// from 12 to 96, twelve to the octave. Range 1 is linear, 3 + 300 x pitch, with a percentage as
// text.
INSTANTIATE_TEST_SUITE_P(Ranges, SBRingerPitchTest,
                         ::testing::Values(PitchCase{0, 0.0f, 16.3516f, "12.00"}, PitchCase{0, 0.5f, 184.998f, "54.00"},
                                           PitchCase{0, 1.0f, 2093.02f, "96.00"}, PitchCase{1, 0.0f, 3.0f, "0.00"},
                                           PitchCase{1, 0.5f, 153.0f, "50.00"}, PitchCase{1, 1.0f, 303.0f, "100.00"}));

TEST_F(SBRingerTest, NamesOptionsAndDefaults) {
    EXPECT_STREQ(ringer.displayName(), "Ringmodulator");
    EXPECT_EQ(ringer.typeId(), 8);
    EXPECT_EQ(ringer.effectFlag(), 0);
    const char* names[] = {"Pitch", "VCA", "Amt", "Waveform"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        char name[32];
        ringer.parameterName(i, name, sizeof name);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(ringer.parameterDefault(i), 0.0f);
    }
    std::vector<std::string> ranges;
    ringer.optionText(0, ranges);
    EXPECT_EQ(ranges, (std::vector<std::string>{"Hi", "Lo"}));
    EXPECT_EQ(text(3, 0.25f), "25.00");
    EXPECT_EQ(text(4, 0.25f), "");
}

TEST_F(SBRingerTest, ARangeChangeMovesThePitchAtOnce) {
    ringer.setParameter(0, 0.5f);
    // The stored pitch of 0.5 is kept and read again through the new range, so the target moves
    // from 184.998 to 153 Hz without another setParameter call.
    ringer.setOption(0, 3);  // any value but 0 is "Lo"
    EXPECT_EQ(ringer.getOption(0), 1);
    EXPECT_EQ(ringer.frequency().target, 153.0);
    ringer.setOption(0, 0);
    EXPECT_NEAR(ringer.frequency().target, 184.998, 0.01);
}

TEST_F(SBRingerTest, TheWaveformSetsTheOscillatorsLowPass) {
    // The three points fit 1 - 0.92 x waveform^4: at 0.5 that is 1 - 0.92 x 0.0625 = 0.9425. A
    // coefficient of 1 lets the oscillator through unfiltered.
    for (const auto& [waveform, coefficient] : {std::pair{0.0f, 1.0f}, {0.5f, 0.9425f}, {1.0f, 0.08f}}) {
        ringer.setParameter(3, waveform);
        EXPECT_NEAR(ringer.filterCoefficient().target, coefficient, 1e-6) << waveform;
    }
}

TEST_F(SBRingerTest, VcaBlendsRingModulationIntoRectifiedModulation) {
    const std::vector<float> ring = modulateLevel(0.5f, 0.0f, 0.0f, 0.0f);
    // The first tenth of a second is skipped to keep the start of the sound out of the
    // measurement. Asking for swings beyond 0.2 on both sides shows a bipolar wave, which a
    // rectified one could not give.
    EXPECT_LT(*std::min_element(ring.begin() + 4410, ring.end()), -0.2f);
    EXPECT_GT(*std::max_element(ring.begin() + 4410, ring.end()), 0.2f);
    // Ring modulation of a level moves it to the oscillator's frequency.
    EXPECT_NEAR(SignalProbe::zeroCrossingFrequency(ring, 4410, 39690), 184.998, 1.0);

    const std::vector<float> rectified = modulateLevel(0.5f, 1.0f, 0.0f, 0.0f);
    // Searched from frame 0, unlike the ring case: a remnant of the previous render at VCA 0 would
    // show here as a negative sample.
    EXPECT_GE(*std::min_element(rectified.begin(), rectified.end()), 0.0f);
    EXPECT_GT(*std::max_element(rectified.begin(), rectified.end()), 0.2f);
}

TEST_F(SBRingerTest, TheFollowerHoldsBackALoudOutputAndPassesAQuietOne) {
    // With both harmonics at full level the oscillator peaks near 3.
    const auto levelAt = [this](float level) {
        ringer.setParameter(0, 0.3f);
        ringer.setParameter(1, 0.5f);
        ringer.setParameter(2, 1.0f);
        ringer.setParameter(3, 0.5f);
        ringer.start();
        // The left channel carries a constant level and the right one noise of the same amplitude,
        // so the finite and denormal checks see both kinds of input while the level is measured on
        // the left.
        std::vector<float> left(44100, level), right = SignalProbe::noise(44100, 8, level);
        run(left, right);
        EXPECT_TRUE(SignalProbe::allFinite(left) && SignalProbe::allFinite(right));
        EXPECT_FALSE(SignalProbe::anyDenormal(left) || SignalProbe::anyDenormal(right));
        // The follower lets the wave's edges through for a few milliseconds: the level, not the peak.
        double sum = 0.0;
        // Sums the last half second, 22050 frames, when the follower has had time to settle.
        for (std::size_t i = 22050; i < left.size(); ++i) sum += static_cast<double>(left[i]) * left[i];
        return std::sqrt(sum / 22050.0);
    };
    const double quiet = levelAt(0.25f);
    const double loud = levelAt(4.0f);
    EXPECT_LT(quiet, 0.5);
    // The inputs differ by 4.0 / 0.25 = 16, so staying under 8 requires the follower to at least
    // halve the louder output relative to the quiet one.
    EXPECT_LT(loud, 8.0 * quiet);  // unfollowed it would be 16 times the quiet one
}
