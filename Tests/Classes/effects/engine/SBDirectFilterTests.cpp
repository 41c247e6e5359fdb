/*
 * Checks a filter with five kinds (high-pass, band-pass, low-pass, comb and ladder) in its
 * coefficients, its glides and its sound. setup() picks the kind, maps the cutoff request to Hz,
 * scales the resonance and clears the state; glideTo() instead moves from the current coefficients
 * to new ones over a given number of frames. Processing works in place and carries state from call
 * to call, so tests that need a clean start call setup() again. Many comparisons are exact, which
 * makes the order of the single-precision operations part of what is checked.
 */
#include "Classes/effects/engine/SBDirectFilter.h"

#include "Classes/effects/engine/SBSystemInfo.h"
#include "Support/SignalProbe.h"

#include "EngineTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using qbtest::SignalProbe;
using Kind = SBDirectFilter::Kind;

namespace {

class SBDirectFilterTest : public ::testing::Test {
protected:
    qbtest::EngineTiming engine;
    SBSystemInfo& timing = engine.info;  // 120 BPM, 22050 frames per beat
    SBDirectFilter filter{timing};

    // Takes a copy, so the caller keeps its input while the filter overwrites the samples.
    std::vector<float> run(std::vector<float> samples) {
        filter.processMono(samples.data(), static_cast<std::uint32_t>(samples.size()));
        return samples;
    }
    double gainDb(double frequencyHz) {
        // Measures the second half of 8820 frames, after the filter has settled from its previous
        // state. 4410 frames are 0.1 s, so the test tones at 100 Hz and above fit in whole cycles.
        // The division by 0.5 takes out the sine's own level.
        const std::vector<float> out = run(SignalProbe::sine(frequencyHz, 8820));
        return SignalProbe::toDb(SignalProbe::toneAmplitude(out, frequencyHz, 4410, 4410) / 0.5);
    }
};

}  // namespace

TEST_F(SBDirectFilterTest, AFreshFilterPassesItsInput) {
    std::vector<float> left = SignalProbe::noise(512, 1);
    std::vector<float> right = SignalProbe::noise(512, 2);
    const std::vector<float> inLeft = left, inRight = right;
    filter.processStereo(left.data(), right.data(), 512);
    EXPECT_EQ(left, inLeft);
    EXPECT_EQ(right, inRight);
    EXPECT_EQ(filter.kind(), Kind::HighPass);
    // Requests run from 0 upwards, so -1 marks a cutoff and a resonance that have not been set
    // yet.
    EXPECT_EQ(filter.cutoffHz(), -1.0f);
    EXPECT_EQ(filter.resonance(), -1.0f);
    EXPECT_EQ(filter.combLength(), 1600u);
}

TEST_F(SBDirectFilterTest, CutoffMapping) {
    struct Case {
        float request;
        float hz;
    };
    // Requests up to 1 are knob positions spread over 20 to 20000 Hz, with the middle well below
    // the linear 10010 Hz. Anything above 1 is already in Hz, so 1.5 means 1.5 Hz and not a
    // clamped knob.
    for (const Case c : {Case{0.0f, 20.0f}, Case{0.5f, 3327.50024f}, Case{1.0f, 20000.0f}, Case{1.5f, 1.5f},
                         Case{440.0f, 440.0f}})
        EXPECT_EQ(SBDirectFilter::mappedCutoff(c.request), c.hz) << c.request;
    filter.setup(Kind::LowPass, 1.0f, 0.4f);
    EXPECT_EQ(filter.cutoffHz(), 20000.0f);
    // Each kind scales the resonance its own way: 0.4 becomes 0.3 for the low-pass, 0.36 for the
    // high-pass and stays 0.4 for the band-pass.
    EXPECT_EQ(filter.resonance(), 0.4f * 0.75f);
    filter.setup(Kind::HighPass, 1.5f, 0.4f);
    EXPECT_EQ(filter.cutoffHz(), 1.5f);
    EXPECT_EQ(filter.resonance(), 0.4f * 0.9f);
    filter.setup(Kind::BandPass, 0.5f, 0.4f);
    EXPECT_EQ(filter.resonance(), 0.4f);
}

TEST_F(SBDirectFilterTest, TuningBlendsAndExtrapolatesRows) {
    // Resonance 1 on the high-pass: rho 0.9, l = 0.9^0.9, row position 9.095: rows 8 and 9
    // with weights -0.095 and 1.095, at column 0 (2 Hz lies below the first half column).
    filter.setup(Kind::HighPass, 2.0f, 1.0f);
    const float g = 10.0f * std::pow(0.9f, 0.9f) - 8.0f;
    // The columns lie 44100 / 20 = 2205 Hz apart, so 2 Hz is a fraction of about 0.0009 of the way
    // from column 0 to column 1.
    const float e = 2.0f * (20.0f / 44100.0f);
    EXPECT_NEAR(g, 1.095f, 1e-3f);
    // The weight of row 8 is negative, so the result runs on beyond row 9: about -0.095 x 0.3953 +
    // 1.095 x 0.1992 = 0.1805.
    const float q = (1 - g) * ((1 - e) * 0.39527f + e * 0.40389f) + g * ((1 - e) * 0.1992f + e * 0.2072f);
    const float f = (1 - g) * ((1 - e) * 0.0f + e * 0.30704f) + g * ((1 - e) * 0.0f + e * 0.30915f);
    EXPECT_EQ(filter.highPassQ(), q);
    EXPECT_EQ(filter.highPassF(), f);
    EXPECT_LT(filter.highPassQ(), 0.1992f);  // past row 9: less damping than any row holds

    // Above l = 0.96 the row position is 9.6: rows 9 and 10 with weights 0.4 and 0.6.
    filter.setup(Kind::HighPass, 2.0f, 1.1f);  // rho 0.99, l 0.991
    // The exponent stays 0.9, so l is 0.99^0.9 and the row position would be 9.91 without the
    // limit. Row 10 holds 0 for Q, so the limit keeps 0.4 of row 9, about 0.08. The subtraction is
    // left in single precision because the comparisons are exact.
    const float g96 = 9.6f - 9.0f;
    EXPECT_EQ(filter.highPassQ(), (1 - g96) * ((1 - e) * 0.1992f + e * 0.2072f) + g96 * ((1 - e) * 0.0f + e * 0.0f));
    EXPECT_EQ(filter.highPassF(), (1 - g96) * ((1 - e) * 0.0f + e * 0.30915f) + g96 * ((1 - e) * 0.0f + e * 0.31287f));
}

TEST_F(SBDirectFilterTest, TopColumnsGiveOneForBothCoefficients) {
    // 23152.5 Hz, column position 10.5: above half the sample rate, where the resonance no longer
    // has any influence on the coefficients.
    const float hz = 10.5f * 44100.0f / 20.0f;
    for (const Kind kind : {Kind::HighPass, Kind::LowPass})
        for (const float resonance : {0.0f, 0.5f, 1.0f}) {
            filter.setup(kind, hz, resonance);
            const bool high = kind == Kind::HighPass;
            EXPECT_EQ(high ? filter.highPassF() : filter.lowPassF(), 1.0f) << resonance;
            EXPECT_EQ(high ? filter.highPassQ() : filter.lowPassQ(), 1.0f) << resonance;
        }
}

TEST_F(SBDirectFilterTest, GlideToTheSameTargetsHoldsTheCoefficients) {
    filter.setup(Kind::HighPass, 0.3f, 0.2f);
    filter.glideTo(Kind::HighPass, 200, 0.3f, 0.2f);
    EXPECT_EQ(filter.glideStepA(), 0.0f);
    EXPECT_EQ(filter.glideStepB(), 0.0f);
    // glideA runs along F and glideB along Q. With nothing to move they must still start at the
    // current coefficients, or the block would play with stale ones.
    EXPECT_EQ(filter.glideA(), filter.highPassF());
    EXPECT_EQ(filter.glideB(), filter.highPassQ());
    // The request is kept as it was passed, not as the mapped frequency.
    EXPECT_EQ(filter.lastRequest(), 0.3f);
}

TEST_F(SBDirectFilterTest, GlideReachesTheNewTargetsOnTheBlocksLastFrame) {
    filter.setup(Kind::LowPass, 0.2f, 0.3f);
    // Has to be read before glideTo(), after which lowPassF() already answers the target.
    const float startF = filter.lowPassF();
    filter.glideTo(Kind::LowPass, 64, 0.8f, 0.3f);
    EXPECT_EQ(filter.glideA(), startF);
    // The reciprocal is narrowed to float before the multiplication; dividing by 64 in another way
    // might round differently for other lengths and break an exact match.
    EXPECT_EQ(filter.glideStepA(), (filter.lowPassF() - startF) * static_cast<float>(1.0 / 64.0));
    std::vector<float> block(64, 0.0f);
    filter.processMono(block.data(), 64);
    // 64 rounded additions need not land exactly on the target, hence the tolerance.
    EXPECT_NEAR(filter.glideA(), filter.lowPassF(), 1e-6f);
    EXPECT_NEAR(filter.glideB(), filter.lowPassQ(), 1e-6f);
}

TEST_F(SBDirectFilterTest, AKindSwitchSoundsEvenWhenTheTargetsHold) {
    filter.setup(Kind::HighPass, 0.5f, 0.0f);
    // Cutoff and scaled resonance equal the current ones here, so a shortcut that compares just
    // these two would miss the new kind.
    filter.glideTo(Kind::LowPass, 64, 0.5f, 0.0f);  // resonance 0 scales alike for both kinds
    EXPECT_EQ(filter.kind(), Kind::LowPass);
}

TEST_F(SBDirectFilterTest, LowPassAndHighPassShapeTheSpectrum) {
    filter.setup(Kind::LowPass, 500.0f, 0.0f);
    EXPECT_GT(gainDb(100.0), -3.0);
    EXPECT_LT(gainDb(5000.0), -40.0);
    filter.setup(Kind::HighPass, 2000.0f, 0.0f);
    EXPECT_LT(gainDb(100.0), -40.0);
    EXPECT_GT(gainDb(10000.0), -3.0);
    filter.setup(Kind::BandPass, 1000.0f, 0.5f);
    // 12 dB is about a factor of four in amplitude, asked for a decade below and a decade above
    // the centre.
    EXPECT_GT(gainDb(1000.0), gainDb(100.0) + 12.0);
    EXPECT_GT(gainDb(1000.0), gainDb(10000.0) + 12.0);
}

TEST_F(SBDirectFilterTest, SetupClearsTheState) {
    filter.setup(Kind::LowPass, 0.5f, 0.9f);
    run(SignalProbe::noise(1000, 3));
    // The same settings again: the state must be cleared even when no coefficient changes. Silence
    // then has to give exact zeros, as any remainder would ring on.
    filter.setup(Kind::LowPass, 0.5f, 0.9f);
    EXPECT_EQ(SignalProbe::peak(run(std::vector<float>(256, 0.0f))), 0.0);
}

TEST_F(SBDirectFilterTest, CombDelaysByHalfAPeriodOfTheCutoffOnBothChannels) {
    filter.setup(Kind::Comb, 20.0f, 0.0f);
    // Half a period of 20 Hz is 44100 / (2 x 20) = 1102.5 frames, which fits into the buffer of
    // 1600.
    EXPECT_EQ(filter.combDelayFrames(), 1102.5f);
    std::vector<float> left = SignalProbe::impulse(1600, 0);
    std::vector<float> right = left;
    filter.processStereo(left.data(), right.data(), 1600);
    EXPECT_EQ(left, right);
    // Frame 0 holds the impulse in the input, so its zero shows that the comb puts out the delayed
    // signal without the direct one.
    for (std::size_t i = 0; i < 1102; ++i) ASSERT_EQ(left[i], 0.0f) << i;
    EXPECT_NE(left[1102], 0.0f);  // 1102.5 frames: read 1102, then 1103 frames back
    EXPECT_GT(SignalProbe::peak(std::vector<float>(left.begin() + 1102, left.begin() + 1110)), 0.3);
}

TEST_F(SBDirectFilterTest, CombDelayStaysInsideItsBuffer) {
    filter.setup(Kind::Comb, 5.0f, 0.5f);  // half a period of 5 Hz is 4410 frames
    // Held one frame below the buffer length of 1600. The 4000 frames that follow take the write
    // position round the buffer more than twice.
    EXPECT_EQ(filter.combDelayFrames(), 1599.0f);
    std::vector<float> samples = SignalProbe::noise(4000, 4);
    filter.processMono(samples.data(), 4000);
    EXPECT_TRUE(SignalProbe::allFinite(samples));
}

TEST_F(SBDirectFilterTest, MonoLadderMatchesTheLeftChannelOfStereo) {
    SBDirectFilter stereo(timing);
    filter.setup(Kind::Ladder, 0.4f, 0.6f);
    stereo.setup(Kind::Ladder, 0.4f, 0.6f);
    std::vector<float> mono = SignalProbe::noise(2048, 5);
    std::vector<float> left = mono;
    // Other noise than on the left, so a ladder that leaked one channel into the other would fail
    // the exact match.
    std::vector<float> right = SignalProbe::noise(2048, 6);
    filter.processMono(mono.data(), 2048);
    stereo.processStereo(left.data(), right.data(), 2048);
    EXPECT_EQ(mono, left);
    EXPECT_NE(mono, right);
}

TEST_F(SBDirectFilterTest, EveryKindRingsOutToExactSilenceWithoutDenormals) {
    for (const Kind kind : {Kind::HighPass, Kind::BandPass, Kind::LowPass, Kind::Comb, Kind::Ladder}) {
        for (const float cutoff : {0.05f, 0.5f, 0.95f}) {
            filter.setup(kind, cutoff, 0.6f);
            std::vector<float> signal = SignalProbe::noise(2048, 5, 0.5f);
            // One second of silence after the noise. A plain exponential decay would pass through
            // denormal values on its way down, so the output is checked for those as well as for a
            // final exact zero.
            signal.resize(2048 + 44100, 0.0f);
            const std::vector<float> out = run(signal);
            EXPECT_FALSE(SignalProbe::anyDenormal(out)) << static_cast<int>(kind) << " cutoff " << cutoff;
            EXPECT_EQ(out.back(), 0.0f) << static_cast<int>(kind) << " cutoff " << cutoff;
        }
    }
}
