#include "Classes/tracks/DJDetectionStretch.h"

#include "ReferenceAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kStep = 256;
constexpr std::int32_t kRate = 22050;

// Clicks of random strength at random gaps of 20 to 140 ms, with silent stretches and a quiet
// tone between them: attacks fall on every side of any stretch border.
std::vector<float> clicks(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> samples(frames, 0.0f);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gap(0.02, 0.14);
    std::uniform_real_distribution<float> gain(0.1f, 0.9f);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    for (double time = 0.05; time < seconds; time += gap(random)) {
        if (std::fmod(time, 7.0) > 6.0)
            continue;  // a second of silence every seven
        const auto start = static_cast<std::size_t>(time * kRate);
        const float strength = gain(random);
        for (std::size_t n = 0; n < 300 && start + n < frames; ++n)
            samples[start + n] += strength * std::exp(-static_cast<float>(n) / 60.0f) * white(random);
    }
    for (std::size_t n = 0; n < frames; ++n)
        samples[n] += 0.01f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 330.0 * static_cast<double>(n) / kRate));
    return samples;
}

// The track cut into stretches of `stretchHops` hops, as the beat kit cuts it, analysed last
// stretch first (the order must not matter) and joined.
std::vector<double> inStretches(const std::vector<float>& samples, std::size_t stretchHops)
{
    const std::size_t hops = samples.size() / kStep;
    std::vector<std::unique_ptr<DJDetectionStretch>> stretches;
    stretches.push_back(std::make_unique<DJDetectionStretch>(kStep, 0, std::vector<float>()));
    for (std::size_t hop = 0; hop < hops; ++hop) {
        if (stretches.back()->hopCount() == stretchHops) {
            std::vector<float> context;
            stretches.back()->appendContextForNext(context);
            stretches.push_back(std::make_unique<DJDetectionStretch>(kStep, hop, std::move(context)));
        }
        stretches.back()->append(samples.data() + hop * kStep);
    }
    for (auto stretch = stretches.rbegin(); stretch != stretches.rend(); ++stretch)
        (*stretch)->analyse();
    std::vector<double> values;
    for (const auto& stretch : stretches)
        values.insert(values.end(), stretch->detectionValues().begin(), stretch->detectionValues().end());
    return values;
}

class DJDetectionStretchTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DJDetectionStretchTest, StretchesGiveExactlyWhatOnePassOverTheTrackGives)
{
    const std::vector<float> samples = clicks(30.0);
    const std::size_t hops = samples.size() / kStep;
    const std::vector<double> whole = inStretches(samples, hops);
    ASSERT_EQ(whole.size(), hops);
    // The clicks come and go: the values are not all alike.
    ASSERT_LT(*std::min_element(whole.begin(), whole.end()), *std::max_element(whole.begin(), whole.end()));

    EXPECT_EQ(inStretches(samples, GetParam()), whole);
}

// The shortest stretch that still has its full context after it, a length prime to the hop
// pattern of the clicks, the beat kit's own, and one of a few stretches.
INSTANTIATE_TEST_SUITE_P(Lengths, DJDetectionStretchTest, ::testing::Values(DJDetectionStretch::kContextHops, 37u, 512u, 1000u));

// The stretch's values are qm-dsp's broadband detection function's, to the last bit, though
// it skips the phases qm-dsp's function also works out: over clicks, silence, a tone and, at
// the end, loud noise that rises and falls by more than the threshold between hops.
TEST(DJDetectionStretchTest, GivesQmDspsBroadbandValuesExactly)
{
    std::vector<float> samples = clicks(20.0);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    for (std::size_t hop = 0; hop < 400; ++hop) {
        const float gain = hop % 3 == 0 ? 0.05f : 0.8f;
        for (std::uint32_t n = 0; n < kStep; ++n)
            samples.push_back(gain * white(random));
    }
    const std::vector<double> own = inStretches(samples, samples.size() / kStep);
    const std::vector<double> reference = qbtools::ReferenceAnalysis::qmBroadbandValues(samples, kStep);
    ASSERT_EQ(own.size(), reference.size());
    std::size_t differing = 0;
    double largest = 0.0;
    for (std::size_t i = 0; i < own.size(); ++i) {
        differing += own[i] != reference[i];
        largest = std::max(largest, own[i]);
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(largest, 50.0);  // the noise's rises count in many bins
}

// Bins whose power rises by about the threshold are counted as qm-dsp counts them, either side
// of it: steady noise, where hundreds of bins' ratios fall within a fraction of a percent of
// 3 dB, then noise rising by 3 dB, a hundredth of a decibel more or less, from hop to hop.
TEST(DJDetectionStretchTest, BinsRisingByAboutTheThresholdCountAsQmDspCountsThem)
{
    std::vector<float> samples;
    std::mt19937 random(5);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    std::uniform_real_distribution<double> offset(-0.01, 0.01);
    for (std::size_t n = 0; n < 15 * static_cast<std::size_t>(kRate); ++n)
        samples.push_back(0.3f * white(random));
    for (int run = 0; run < 40; ++run) {
        double decibels = -60.0;
        for (int hop = 0; hop < 18; ++hop, decibels += 3.0 + offset(random)) {
            const auto gain = static_cast<float>(std::pow(10.0, decibels / 20.0));
            for (std::uint32_t n = 0; n < kStep; ++n)
                samples.push_back(gain * white(random));
        }
    }
    const std::vector<double> own = inStretches(samples, 512);
    const std::vector<double> reference = qbtools::ReferenceAnalysis::qmBroadbandValues(samples, kStep);
    ASSERT_EQ(own.size(), reference.size());
    EXPECT_EQ(own, reference);
}

TEST(DJDetectionStretchTest, AStretchNearTheStartTakesEveryHopBeforeItAsContext)
{
    const std::vector<float> samples = clicks(2.0);
    const std::size_t firstHops = DJDetectionStretch::kContextHops - 1;
    DJDetectionStretch first(kStep, 0, {});
    for (std::size_t hop = 0; hop < firstHops; ++hop)
        first.append(samples.data() + hop * kStep);
    std::vector<float> context;
    first.appendContextForNext(context);
    EXPECT_EQ(context.size(), firstHops * kStep);

    DJDetectionStretch second(kStep, firstHops, std::move(context));
    for (std::size_t hop = firstHops; hop < 40; ++hop)
        second.append(samples.data() + hop * kStep);
    std::vector<float> next;
    second.appendContextForNext(next);
    EXPECT_EQ(next.size(), DJDetectionStretch::kContextHops * kStep);
    EXPECT_EQ(std::vector<float>(samples.begin() + (40 - DJDetectionStretch::kContextHops) * kStep,
                                 samples.begin() + 40 * kStep),
              next);
}

}  // namespace
