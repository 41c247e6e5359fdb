#include "Classes/tracks/DJDecimatedDownmix.h"

#include "ReferenceAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 22050.0;

// A kick and a hi-hat on every beat over a low tone, then a second of silence and a quiet end:
// the filter's state meets attacks, decay into silence and tiny levels.
std::vector<float> music(double seconds)
{
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> samples(frames, 0.0f);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    for (std::size_t n = 0; n < frames; ++n) {
        const double time = static_cast<double>(n) / kRate;
        if (time > seconds - 2.0 && time < seconds - 1.0)
            continue;
        const double sinceBeat = std::fmod(time, 0.5);
        double sample = 0.7 * std::exp(-sinceBeat * 20.0) * std::sin(2.0 * std::numbers::pi * 50.0 * sinceBeat);
        sample += 0.2 * std::exp(-sinceBeat * 80.0) * white(random);
        sample += 0.05 * std::sin(2.0 * std::numbers::pi * 110.0 * time);
        samples[n] = static_cast<float>(time > seconds - 1.0 ? sample * 1e-4 : sample);
    }
    return samples;
}

std::vector<float> decimated(DJDecimatedDownmix& downmix, const std::vector<float>& mono, std::uint32_t step)
{
    for (std::size_t start = 0; start + step <= mono.size(); start += step)
        downmix.push(mono.data() + start);
    return std::vector<float>(downmix.samples(), downmix.samples() + downmix.length());
}

struct Setting {
    std::uint32_t step;
    std::uint32_t factor;
};

class DJDecimatedDownmixTest : public ::testing::TestWithParam<Setting> {};

// The downbeat finder reads the same samples as where it decimated the hops itself, to the bit.
TEST_P(DJDecimatedDownmixTest, GivesTheDownbeatFindersOwnDecimationExactly)
{
    const Setting setting = GetParam();
    const std::vector<float> mono = music(12.0);
    DJDecimatedDownmix downmix(setting.step, setting.factor);
    const std::vector<float> ours = decimated(downmix, mono, setting.step);
    const std::vector<float> reference = qbtools::ReferenceAnalysis::qmDownBeatAudio(mono, setting.step, setting.factor);
    ASSERT_EQ(ours.size(), mono.size() / setting.step * setting.step / setting.factor);
    EXPECT_EQ(ours, reference);
}

// After a reset the next stream decimates as on a fresh downmix: nothing of the last one's
// samples or of its filter's ringing stays.
TEST_P(DJDecimatedDownmixTest, ResetForgetsTheStreamAndTheFilter)
{
    const Setting setting = GetParam();
    const std::vector<float> first = music(5.0);
    const std::vector<float> second = music(3.0);
    DJDecimatedDownmix reused(setting.step, setting.factor);
    decimated(reused, first, setting.step);
    reused.reset();
    EXPECT_EQ(reused.length(), 0u);
    DJDecimatedDownmix fresh(setting.step, setting.factor);
    EXPECT_EQ(decimated(reused, second, setting.step), decimated(fresh, second, setting.step));
}

INSTANTIATE_TEST_SUITE_P(StepsAndFactors, DJDecimatedDownmixTest,
                         ::testing::Values(Setting{256, 8}, Setting{512, 8}, Setting{128, 4}, Setting{64, 2}));

}  // namespace
