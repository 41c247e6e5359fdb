/*
 * These tests check a stereo second-order filter, low-pass or high-pass, whose boost is its gain
 * at the cutoff. Table-driven tests measure steady gain with tones and stability with noise, while
 * single tests cover clamping, gliding, ringing out, reset and recovery from broken samples.
 * Settings made before prepare apply at once, and later ones glide during process, which
 * overwrites its buffers. The last test runs two filters one after the other and in a single
 * combined pass, and demands identical samples.
 */
#include "Classes/dsp/ResonantFilter.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using qbtest::SignalProbe;
using Response = ResonantFilter::Response;

namespace {

// One row of the gain table. boostDb is both the setting applied and the gain expected at
// frequencyHz.
struct CutoffCase {
    Response response;
    float frequencyHz;
    float boostDb;
};

class ResonantFilterCutoffTest : public ::testing::TestWithParam<CutoffCase> {};

// The tone sits exactly on the cutoff. A boost of 0 dB therefore means that it keeps its level
// there, and the usual 3 dB drop at the corner takes a boost of -3.
TEST_P(ResonantFilterCutoffTest, GainAtTheCutoffIsTheBoost) {
    const CutoffCase c = GetParam();
    ResonantFilter filter(c.response);
    filter.setFrequencyHz(c.frequencyHz);
    filter.setBoostDb(c.boostDb);
    filter.prepare(SignalProbe::kSampleRateHz);
    EXPECT_NEAR(SignalProbe::steadyGainDb(filter, c.frequencyHz), c.boostDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Table, ResonantFilterCutoffTest,
                         ::testing::Values(CutoffCase{Response::lowPass, 1000.0f, 0.0f},
                                           CutoffCase{Response::lowPass, 1000.0f, 10.0f},
                                           CutoffCase{Response::lowPass, 300.0f, -3.0f},
                                           CutoffCase{Response::lowPass, 5000.0f, 20.0f},
                                           CutoffCase{Response::highPass, 1000.0f, 10.0f},
                                           CutoffCase{Response::highPass, 200.0f, 0.0f},
                                           CutoffCase{Response::highPass, 12000.0f, 10.0f}));

struct SlopeCase {
    Response response;
    float cutoffHz;
    double passbandHz;
    double stopbandHz;  // one octave further into the stop band lies 2× (low-pass) or ½× (high-pass)
};

class ResonantFilterSlopeTest : public ::testing::TestWithParam<SlopeCase> {};

// Measures one tone in the pass band and two in the stop band, an octave apart. A second-order
// filter loses 12 dB for each doubling of the distance from its cutoff.
TEST_P(ResonantFilterSlopeTest, FallsTwelveDecibelsPerOctaveBeyondTheCutoff) {
    const SlopeCase c = GetParam();
    ResonantFilter filter(c.response);
    filter.setFrequencyHz(c.cutoffHz);
    filter.setBoostDb(0.0f);
    filter.prepare(SignalProbe::kSampleRateHz);
    // The step leads away from the cutoff: a low-pass row goes from 1200 up to 2400 Hz, a
    // high-pass row from 1000 down to 500 Hz.
    const double octave = c.response == Response::lowPass ? 2.0 : 0.5;
    const double passband = SignalProbe::steadyGainDb(filter, c.passbandHz);
    // The same filter measures all three tones, so its state is cleared between them; otherwise
    // the ring of the previous tone would leak into the next reading.
    filter.reset();
    const double near = SignalProbe::steadyGainDb(filter, c.stopbandHz);
    filter.reset();
    const double far = SignalProbe::steadyGainDb(filter, c.stopbandHz * octave);
    EXPECT_NEAR(passband, 0.0, 0.2);
    EXPECT_NEAR(near - far, 12.0, 1.0);
    // Each row puts its stop-band tone two octaves from the cutoff, such as 1200 Hz against 300
    // Hz. That should lose about 24 dB, so -20 leaves some room.
    EXPECT_LT(near, -20.0);
}

INSTANTIATE_TEST_SUITE_P(Table, ResonantFilterSlopeTest,
                         ::testing::Values(SlopeCase{Response::lowPass, 300.0f, 30.0, 1200.0},
                                           SlopeCase{Response::lowPass, 500.0f, 50.0, 2000.0},
                                           SlopeCase{Response::highPass, 4000.0f, 16000.0, 1000.0},
                                           SlopeCase{Response::highPass, 1000.0f, 12000.0, 250.0}));

// The getters answer with the clamped setting straight away, without prepare or process. The order
// of the steps matters, since the non-finite values at the end are judged against the limits set
// just before them.
TEST(ResonantFilterTest, ClampsSettingsToTheirRanges) {
    ResonantFilter filter(Response::lowPass);
    filter.setFrequencyHz(1.0e6f);
    filter.setBoostDb(-40.0f);
    EXPECT_FLOAT_EQ(filter.frequencyHz(), ResonantFilter::kMaxFrequencyHz);
    EXPECT_FLOAT_EQ(filter.boostDb(), ResonantFilter::kMinBoostDb);
    filter.setFrequencyHz(1.0f);
    filter.setBoostDb(100.0f);
    EXPECT_NEAR(filter.frequencyHz(), ResonantFilter::kMinFrequencyHz, 1e-3);
    EXPECT_FLOAT_EQ(filter.boostDb(), ResonantFilter::kMaxBoostDb);
    filter.setFrequencyHz(std::numeric_limits<float>::quiet_NaN());
    filter.setBoostDb(std::numeric_limits<float>::infinity());
    EXPECT_NEAR(filter.frequencyHz(), ResonantFilter::kMinFrequencyHz, 1e-3);  // NaN refused
    EXPECT_FLOAT_EQ(filter.boostDb(), ResonantFilter::kMaxBoostDb);
}

// The deck filter knob sweeps the low-pass from fully open to 300 Hz in one move.
TEST(ResonantFilterTest, CutoffJumpOnASineGlidesWithoutAClick) {
    ResonantFilter filter(Response::lowPass);
    filter.setFrequencyHz(20000.0f);
    filter.setBoostDb(10.0f);
    filter.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::sine(440.0, 44100);
    std::vector<float> right = left;
    // The input's own step has to be measured here, because process overwrites the buffer.
    const double inputStep = SignalProbe::largestStep(left);
    for (std::size_t done = 0; done < left.size(); done += 512) {
        // Both switch points are multiples of 512 (blocks 20 and 60), otherwise done would skip
        // over them and the test would pass without a jump.
        if (done == 10240) {
            filter.setFrequencyHz(300.0f);
            filter.setBoostDb(0.0f);
        }
        if (done == 30720)
            filter.setFrequencyHz(20000.0f);
        filter.process(left.data() + done, right.data() + done, std::min<std::size_t>(512, left.size() - done));
    }
    // A click would jump by a good part of the amplitude; the glide stays close to the sine's
    // own largest step.
    EXPECT_LT(SignalProbe::largestStep(left), 1.5 * inputStep);
}

TEST(ResonantFilterTest, RingsOutToExactSilenceWithoutDenormals) {
    ResonantFilter filter(Response::lowPass);
    filter.setFrequencyHz(100.0f);
    // A gain of ten at 100 Hz makes the ring fall by a factor of e roughly every 32 ms. Five
    // seconds are over 150 such spans, enough to carry a float through the denormal range, so the
    // state has to be set to zero before it gets there.
    filter.setBoostDb(20.0f);  // the longest ring
    filter.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::impulse(5 * 44100, 0);
    std::vector<float> right = left;
    SignalProbe::processInBlocks(filter, left, right, 512);
    EXPECT_FALSE(SignalProbe::anyDenormal(left));
    EXPECT_EQ(left.back(), 0.0f);
}

TEST(ResonantFilterTest, RendersWithoutAllocatingAfterWarmUp) {
    ResonantFilter filter(Response::highPass);
    filter.prepare(SignalProbe::kSampleRateHz);
    // Setting these after prepare leaves the glide to the counted renders, so its work is included
    // in the count.
    filter.setFrequencyHz(5000.0f);  // glides while counted
    filter.setBoostDb(10.0f);
    EXPECT_EQ(SignalProbe::allocationsWhileRendering(filter, 512, 200), 0u);
}

TEST(ResonantFilterTest, ResetStartsFromSilence) {
    ResonantFilter filter(Response::highPass);
    filter.setFrequencyHz(2000.0f);
    filter.setBoostDb(20.0f);
    filter.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::noise(4096, 1);
    std::vector<float> right = left;
    // Noise through a 20 dB boost leaves the filter ringing. After reset, even a trace of that
    // state would make the silent buffers nonzero, hence the exact comparison below.
    filter.process(left.data(), right.data(), 4096);
    filter.reset();
    std::vector<float> silenceLeft(256, 0.0f), silenceRight(256, 0.0f);
    filter.process(silenceLeft.data(), silenceRight.data(), 256);
    EXPECT_EQ(SignalProbe::peak(silenceLeft), 0.0);
    EXPECT_EQ(SignalProbe::peak(silenceRight), 0.0);
}

TEST(ResonantFilterTest, RecoversFromANonFiniteInputSample) {
    ResonantFilter filter(Response::lowPass);
    filter.setFrequencyHz(800.0f);
    filter.prepare(SignalProbe::kSampleRateHz);
    std::vector<float> left = SignalProbe::sine(200.0, 8192);
    std::vector<float> right = left;
    // No reset follows, so process has to recover by itself. In a recursive filter a NaN held in
    // the state would feed itself into every later sample. The channels get different broken
    // values, and each has to recover.
    left[100] = std::numeric_limits<float>::quiet_NaN();
    right[100] = std::numeric_limits<float>::infinity();
    SignalProbe::processInBlocks(filter, left, right, 512);
    // The broken block may carry it; from the next control block on everything is finite again.
    EXPECT_TRUE(SignalProbe::allFinite(std::vector<float>(left.begin() + 512, left.end())));
    EXPECT_TRUE(SignalProbe::allFinite(std::vector<float>(right.begin() + 512, right.end())));
}

struct ExtremeCase {
    Response response;
    float frequencyHz;
    float boostDb;
};

class ResonantFilterExtremeTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ResonantFilterExtremeTest, StaysFiniteOnLoudNoise) {
    const ExtremeCase c = GetParam();
    ResonantFilter filter(c.response);
    filter.setFrequencyHz(c.frequencyHz);
    filter.setBoostDb(c.boostDb);
    filter.prepare(48000.0);
    std::vector<float> left = SignalProbe::noise(48000, 7);
    std::vector<float> right = SignalProbe::noise(48000, 8);
    SignalProbe::processInBlocks(filter, left, right, 4096);
    // Also sweep while rendering: the glide crosses every intermediate setting.
    filter.setFrequencyHz(c.frequencyHz < 1000.0f ? 22000.0f : 10.0f);
    // The buffers still hold the first pass's output, so noise that was already filtered goes
    // through again while the cutoff travels to the other end of its range. The peak limit below
    // covers both passes.
    SignalProbe::processInBlocks(filter, left, right, 33);
    EXPECT_TRUE(SignalProbe::allFinite(left));
    EXPECT_TRUE(SignalProbe::allFinite(right));
    EXPECT_LT(SignalProbe::peak(left), 1000.0);
}

// The frequencies sit near the two ends, 22 kHz being close to half the 48 kHz rate. The second
// pass of the test takes each row to the opposite end.
INSTANTIATE_TEST_SUITE_P(Table, ResonantFilterExtremeTest,
                         ::testing::Values(ExtremeCase{Response::lowPass, 22000.0f, 20.0f},
                                           ExtremeCase{Response::lowPass, 10.0f, 20.0f},
                                           ExtremeCase{Response::highPass, 22000.0f, 20.0f},
                                           ExtremeCase{Response::highPass, 10.0f, -3.0f}));

}  // namespace

TEST(ResonantFilterTest, InSeriesGivesTheSamplesOfOneFilterAfterTheOther) {
    // Cutoffs and boosts gliding while a noisy chord plays, in blocks that end inside control
    // blocks and run past them: one pass over both filters must match two passes exactly.
    struct Pair {
        ResonantFilter low{Response::lowPass};
        ResonantFilter high{Response::highPass};
        Pair() {
            low.prepare(SignalProbe::kSampleRateHz);
            high.prepare(SignalProbe::kSampleRateHz);
        }
        // The periods 5, 3, 7 and 2 share no factor, so the settings go through their combinations
        // over 210 blocks before repeating. Block 0 asks for 800 Hz and 10 dB on the low-pass,
        // block 1 for 9000 Hz and 0 dB, and most glides are interrupted by new targets.
        void set(std::size_t block) {
            low.setFrequencyHz(block % 5 == 0 ? 800.0f : 9000.0f);
            low.setBoostDb(block % 3 == 0 ? 10.0f : 0.0f);
            high.setFrequencyHz(block % 7 < 3 ? 40.0f : 1500.0f);
            high.setBoostDb(block % 2 == 0 ? 10.0f : -3.0f);
        }
    };
    // Both pairs must get the same settings and block lengths in the same order, because their
    // histories have to stay equal for the comparison to mean anything.
    Pair apart, together;
    std::uint32_t seed = 3;
    std::size_t frame = 0;
    for (std::size_t block = 0; block < 400; ++block) {
        // Lengths run from 1 to 150: block 0 has 1 frame, block 1 has 38, block 5 has 36. As 37
        // and 150 share no factor, 150 successive blocks use each length once.
        const std::uint32_t frames = 1 + static_cast<std::uint32_t>(block * 37 % 150);
        std::vector<float> left(frames), right(frames);
        for (std::uint32_t i = 0; i < frames; ++i, ++frame) {
            // Unsigned arithmetic wraps at 2^32 by definition, so the fixed seed gives the same
            // noise on each run.
            seed = seed * 1664525u + 1013904223u;
            // The shift keeps 24 bits, which a float holds exactly. Dividing by 2^24 and
            // subtracting a half gives values from -0.5 up to just below 0.5.
            const float noise = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
            // frame counts on across blocks, so the sines have no break at block edges. The
            // channels differ in pitch and in the sign of the noise, so mixing them up would fail
            // the comparison.
            left[i] = 0.5f * std::sin(static_cast<float>(frame) * 0.05f) + 0.3f * noise;
            right[i] = 0.5f * std::sin(static_cast<float>(frame) * 0.013f) - 0.2f * noise;
        }
        // Copied before the first pass overwrites left and right.
        std::vector<float> left2 = left, right2 = right;
        apart.set(block);
        together.set(block);
        apart.low.process(left.data(), right.data(), frames);
        apart.high.process(left.data(), right.data(), frames);
        ResonantFilter::processInSeries(together.low, together.high, left2.data(), right2.data(), frames);
        for (std::uint32_t i = 0; i < frames; ++i) {
            // Stops at the first differing sample, since the filter state would carry the
            // difference into those that follow.
            ASSERT_EQ(left2[i], left[i]) << "block " << block << " frame " << i;
            ASSERT_EQ(right2[i], right[i]) << "block " << block << " frame " << i;
        }
    }
}
