#include "Classes/tracks/DJRateDoubler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 22050.0;

std::vector<float> tone(double frequency, std::size_t from, std::size_t count, double rate)
{
    std::vector<float> samples(count);
    for (std::size_t n = 0; n < count; ++n)
        samples[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(from + n) / rate));
    return samples;
}

struct ToneCase {
    const char* name;
    double frequency;
    double errorAtMost;  // of a unit sine, against the same tone at twice the rate
};

class DJRateDoublerTest : public ::testing::TestWithParam<ToneCase> {};

// A tone fed in blocks of uneven size comes out as the same tone at twice the rate, one input
// sample late, with no seam between the blocks; the higher the tone, the more the halfway
// samples fall short of it.
TEST_P(DJRateDoublerTest, GivesTheSameToneAtTwiceTheRate)
{
    const ToneCase& c = GetParam();
    DJRateDoubler doubler;
    std::vector<float> out;
    for (std::size_t start = 0; start < 4410;) {
        const std::size_t count = 300 + start % 97;
        const std::vector<float>& doubled = doubler.process(tone(c.frequency, start, count, kRate));
        ASSERT_EQ(doubled.size(), 2 * count);
        out.insert(out.end(), doubled.begin(), doubled.end());
        start += count;
    }
    const std::vector<float> expected = tone(c.frequency, 0, out.size(), 2.0 * kRate);
    double worst = 0.0;
    for (std::size_t m = 2; m < out.size(); ++m)
        worst = std::max(worst, std::abs(static_cast<double>(out[m]) - expected[m - 1]));
    EXPECT_LE(worst, c.errorAtMost);
    EXPECT_GE(worst, c.errorAtMost / 20.0);  // the halfway samples are interpolated, not exact
}

INSTANTIATE_TEST_SUITE_P(Tones, DJRateDoublerTest,
                         ::testing::Values(ToneCase{"BassNote", 130.8, 0.0005}, ToneCase{"ChordNote", 523.3, 0.0030},
                                           ToneCase{"TopOfTheChromagram", 2093.0, 0.0450}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DJRateDoublerTest, ResetStartsFromSilence)
{
    DJRateDoubler doubler;
    doubler.process(std::vector<float>(16, 1.0f));
    doubler.reset();
    const std::vector<float>& doubled = doubler.process({0.5f, 0.25f});
    EXPECT_EQ(doubled, (std::vector<float>{0.25f, 0.5f, 0.375f, 0.25f}));
}

TEST(DJRateDoublerTest, AnEmptyBlockGivesNothingAndKeepsTheLastSample)
{
    DJRateDoubler doubler;
    doubler.process({1.0f});
    EXPECT_TRUE(doubler.process({}).empty());
    EXPECT_EQ(doubler.process({0.0f}), (std::vector<float>{0.5f, 0.0f}));
}

}  // namespace
