#include "Classes/tracks/DJOnsetPicker.h"

#include "Classes/tracks/DJDetectionStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kStep = 256;
constexpr std::int32_t kRate = 22050;

struct Click {
    double seconds;
    float gain;
};

// Noise bursts of 14 ms at `clicks` over a noise floor near -100 dB, two seconds more at the end.
std::vector<float> render(const std::vector<Click>& clicks, float floor = 1e-5f)
{
    const double seconds = (clicks.empty() ? 0.0 : clicks.back().seconds) + 2.0;
    std::vector<float> samples(static_cast<std::size_t>(seconds * kRate));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    for (float& sample : samples)
        sample = floor * white(random);
    for (const Click& click : clicks) {
        const auto start = static_cast<std::size_t>(std::lround(click.seconds * kRate));
        for (std::size_t n = 0; n < 300 && start + n < samples.size(); ++n)
            samples[start + n] += click.gain * std::exp(-static_cast<float>(n) / 60.0f) * white(random);
    }
    return samples;
}

// The onsets of `samples` from the detection values and levels the beat kit computes.
std::vector<DJBeatTrackingKit::OnsetRecord> onsetsOf(const std::vector<float>& samples)
{
    DJDetectionStretch stretch(kStep, 0, {});
    std::vector<float> levels;
    for (std::size_t hop = 0; hop + kStep <= samples.size(); hop += kStep) {
        stretch.append(samples.data() + hop);
        double energy = 0.0;
        for (std::size_t n = hop; n < hop + kStep; ++n)
            energy += static_cast<double>(samples[n]) * samples[n];
        levels.push_back(static_cast<float>(std::sqrt(energy / kStep)));
    }
    stretch.analyse();
    return DJOnsetPicker(kStep, kRate).onsets(stretch.detectionValues(), levels);
}

struct Layout {
    std::string name;
    std::vector<Click> clicks;
    std::vector<std::size_t> found;  // the clicks that are onsets, in order
};

std::vector<Click> evenly(double gap, int count)
{
    std::vector<Click> clicks;
    for (int i = 0; i < count; ++i)
        clicks.push_back({0.5 + gap * i, i % 3 == 0 ? 0.8f : 0.2f});
    return clicks;
}

std::vector<std::size_t> upTo(std::size_t count)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < count; ++i)
        indices.push_back(i);
    return indices;
}

class DJOnsetPickerTest : public ::testing::TestWithParam<Layout> {};

TEST_P(DJOnsetPickerTest, EachAudibleAttackIsOneOnsetAtItsHopWithItsEnergy)
{
    const Layout& layout = GetParam();
    const std::vector<DJBeatTrackingKit::OnsetRecord> onsets = onsetsOf(render(layout.clicks));
    ASSERT_EQ(onsets.size(), layout.found.size());
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const Click& click = layout.clicks[layout.found[i]];
        EXPECT_NEAR(onsets[i].position, click.seconds * kRate, kStep) << i;
        if (i > 0) {
            EXPECT_GT(onsets[i].position - onsets[i - 1].position, DJOnsetPicker::kMinimumGapSeconds * kRate) << i;
        }
        // Energy grows with the square of the gain: a click four times as loud is about
        // sixteen times as strong.
        const Click& firstClick = layout.clicks[layout.found[0]];
        const double expected = onsets[0].transitionEnergy * std::pow(click.gain / firstClick.gain, 2.0f);
        EXPECT_NEAR(onsets[i].transitionEnergy, expected, 0.35 * expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DJOnsetPickerTest,
    ::testing::Values(
        Layout{"evenlyApart", evenly(0.25, 12), upTo(12)},
        // The second of two attacks closer than the minimum gap is none, the third is.
        Layout{"closerThanTheGap", {{0.5, 0.5f}, {0.545, 0.8f}, {0.9, 0.5f}, {0.942, 0.5f}, {1.3, 0.8f}}, {0, 2, 4}},
        // Below -70 dB an attack is silence; the floor alone has none.
        Layout{"quietOnesInSilence", {{0.5, 0.5f}, {1.0, 1e-4f}, {1.5, 0.5f}, {2.0, 2e-4f}, {2.5, 0.5f}}, {0, 2, 4}},
        Layout{"onlyTheFloor", {}, {}}),
    [](const ::testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(DJOnsetPickerTest, TooFewValuesSilenceAndNonNumbersGiveNoOnsetsAndNoFault)
{
    const DJOnsetPicker picker(kStep, kRate);
    EXPECT_TRUE(picker.onsets({}, {}).empty());
    EXPECT_TRUE(picker.onsets(std::vector<double>(10, 5.0), std::vector<float>(10, 0.5f)).empty());
    EXPECT_TRUE(picker.onsets(std::vector<double>(1000, 0.0), std::vector<float>(1000, 0.0f)).empty());
    EXPECT_TRUE(onsetsOf(std::vector<float>(kRate * 3, 0.0f)).empty());

    // A damaged stretch spoils only itself: the attacks around it are still found.
    const std::vector<float> samples = render(evenly(0.25, 8));
    std::vector<float> damaged = samples;
    for (std::size_t n = kRate * 1; n < kRate * 1 + 2 * kStep; ++n)
        damaged[n] = std::numeric_limits<float>::quiet_NaN();
    const std::size_t whole = onsetsOf(samples).size();
    EXPECT_EQ(whole, 8u);
    EXPECT_GE(onsetsOf(damaged).size(), whole - 1);
}

}  // namespace
