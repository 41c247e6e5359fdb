#include "Classes/dsp/ResonanceFilterKit.h"

#include "Support/SignalProbe.h"

#include <gtest/gtest.h>

using qbtest::SignalProbe;

namespace {

// The level in dB of a 1 kHz tone through `kit` over its last half second of three seconds,
// quietest and loudest over blocks of 2,205 frames.
std::pair<double, double> quietestAndLoudestDb(ResonanceFilterKit& kit) {
    std::vector<float> left = SignalProbe::sine(1000.0, 3 * 44100, 0.5f), right = left;
    for (std::size_t done = 0; done < left.size(); done += 441) {
        float* channels[2] = {left.data() + done, right.data() + done};
        kit.process(channels, channels, 441);
    }
    double quietest = 1e9, loudest = -1e9;
    for (std::size_t from = 44100; from + 2205 <= left.size(); from += 2205) {
        const double db = SignalProbe::toDb(SignalProbe::toneAmplitude(left, 1000.0, from, 2205) / 0.5);
        quietest = std::min(quietest, db);
        loudest = std::max(loudest, db);
    }
    return {quietest, loudest};
}

}  // namespace

TEST(ResonanceFilterKitTest, WithoutASweepTheCutoffStandsAndWithOneItMoves) {
    ResonanceFilterKit standing(ResonanceFilterKit::Response::lowPass, 2, 44100.0f);
    standing.setParameter(ResonanceFilterKit::kCutoff, 1000.0f);
    standing.setParameter(ResonanceFilterKit::kSweepDepth, 4.0f);
    standing.setParameter(ResonanceFilterKit::kRate, 2.0f);
    ASSERT_TRUE(standing.setLfoWaveform(3));
    standing.reset();
    const auto [low, high] = quietestAndLoudestDb(standing);
    EXPECT_NEAR(high - low, 0.0, 0.1);
    EXPECT_NEAR(high, 0.0, 0.5);  // 0 dB of resonance: the tone at the cutoff keeps its level

    ResonanceFilterKit swept(ResonanceFilterKit::Response::lowPass, 2, 44100.0f);
    swept.setParameter(ResonanceFilterKit::kCutoff, 1000.0f);
    swept.setParameter(ResonanceFilterKit::kSweepDepth, 4.0f);
    swept.setParameter(ResonanceFilterKit::kRate, 2.0f);
    swept.setParameter(ResonanceFilterKit::kGain, -6.0f);
    ASSERT_TRUE(swept.setLfoWaveform(0));
    const auto [sweptLow, sweptHigh] = quietestAndLoudestDb(swept);
    EXPECT_GT(sweptHigh - sweptLow, 12.0);
    EXPECT_LT(sweptHigh, -5.0);  // the output gain
}
