/*
 * Measures the gain of a high-pass filter that also averages its channels into one, by sending
 * sines through it and comparing the output's amplitude with a range for each case. The stream
 * goes in as consecutive blocks, so state has to carry over from one call to the next. A separate
 * test checks that a reset clears that state.
 */
#include "Classes/tracks/DJHighPassDownmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 22050.0;

// Gains are amplitude ratios, not decibels: 0.707 is half power. The section count stands last so
// that rows with one section can leave it out.
struct ToneCase {
    const char* name;
    double frequency;
    double cutoff;
    std::int32_t channels;
    double gainAtLeast;
    double gainAtMost;
    std::int32_t sections = 1;
};

class DJHighPassDownmixTest : public ::testing::TestWithParam<ToneCase> {};

// A sine of amplitude 1 on every channel, filtered in blocks of uneven size: the downmix keeps
// the tone above the cutoff and loses it well below, the same in every block.
TEST_P(DJHighPassDownmixTest, KeepsWhatLiesAboveTheCutoff)
{
    const ToneCase& c = GetParam();
    DJHighPassDownmix filter(c.cutoff, kRate, c.channels, c.sections);
    const std::size_t frames = 22050;
    std::vector<float> tone(frames);
    for (std::size_t n = 0; n < frames; ++n)
        tone[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * c.frequency * static_cast<double>(n) / kRate));
    std::vector<float> out;
    for (std::size_t start = 0; start < frames;) {
        // Gives blocks of 700, 778, 934 and so on, the last one cut to what remains.
        const std::size_t count = std::min<std::size_t>(frames - start, 700 + start % 311);
        // Each channel points at the same samples, so an average keeps the amplitude, while a sum
        // of two channels would double it.
        std::vector<const float*> channels(static_cast<std::size_t>(c.channels), tone.data() + start);
        const std::vector<float>& block = filter.process(channels.data(), static_cast<std::int32_t>(count));
        ASSERT_EQ(block.size(), count);
        out.insert(out.end(), block.begin(), block.end());
        start += count;
    }
    double energy = 0.0;
    for (std::size_t n = frames / 2; n < frames; ++n)  // past the filter's settling
        energy += static_cast<double>(out[n]) * out[n];
    // A sine's root mean square is its amplitude divided by the square root of 2, hence the
    // factor. The half second measured holds a whole number of half cycles for each whole-number
    // frequency, so no partial cycle skews the mean.
    const double gain = std::sqrt(energy / static_cast<double>(frames - frames / 2)) * std::numbers::sqrt2;
    EXPECT_GE(gain, c.gainAtLeast);
    EXPECT_LE(gain, c.gainAtMost);
}

// Well below the cutoff one section's gain is about the squared frequency ratio: 60 Hz against 250
// Hz gives 0.24 squared, or 0.058, under the limit of 0.07. Two sections multiply their gains, so
// 0.707 at the cutoff becomes 0.5.
INSTANTIATE_TEST_SUITE_P(
    Tones, DJHighPassDownmixTest,
    ::testing::Values(ToneCase{"KickBelowTheKeyFinder", 60.0, 250.0, 2, 0.0, 0.07},
                      ToneCase{"ChordAboveIt", 1000.0, 250.0, 2, 0.97, 1.01},
                      ToneCase{"AtTheCutoffHalfPower", 250.0, 250.0, 2, 0.69, 0.73},
                      ToneCase{"MonoHat", 8000.0, 5000.0, 1, 0.97, 1.05},
                      ToneCase{"SnareBodyBelowTheHats", 185.0, 5000.0, 2, 0.0, 0.01},
                      ToneCase{"SixChannelsAverage", 2000.0, 250.0, 6, 0.97, 1.01},
                      ToneCase{"CutoffAboveNyquistStaysBelowIt", 10000.0, 20000.0, 2, 0.5, 1.2},
                      // Two sections: 24 dB per octave below the cutoff, flat above it.
                      ToneCase{"TwoSectionsKickBody", 60.0, 120.0, 2, 0.05, 0.067, 2},
                      ToneCase{"TwoSectionsKickTail", 40.0, 120.0, 2, 0.0, 0.015, 2},
                      ToneCase{"TwoSectionsAtTheCutoffHalfAmplitude", 120.0, 120.0, 2, 0.48, 0.52, 2},
                      ToneCase{"TwoSectionsLowestChordOctave", 165.0, 120.0, 2, 0.76, 0.80, 2},
                      ToneCase{"TwoSectionsChord", 1000.0, 120.0, 2, 0.99, 1.01, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The constant input leaves the filter's memory charged, which would ring on into the silence.
// From a cleared state zeros give exactly zero, so no tolerance is needed.
TEST(DJHighPassDownmixTest, ResetForgetsTheSignal)
{
    DJHighPassDownmix filter(250.0, kRate, 2);
    std::vector<float> loud(256, 1.0f), silence(256, 0.0f);
    const float* loudChannels[] = {loud.data(), loud.data()};
    const float* silentChannels[] = {silence.data(), silence.data()};
    filter.process(loudChannels, 256);
    filter.reset();
    for (float sample : filter.process(silentChannels, 256))
        EXPECT_EQ(sample, 0.0f);
}

}  // namespace
