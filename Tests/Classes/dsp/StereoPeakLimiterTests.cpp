/*
 * These tests feed sines and constant levels to a stereo peak limiter in blocks, in place, and
 * judge it by its output and its reported gain. The limiter keeps its gain between calls, so tests
 * that process several signals in a row depend on their order.
 */
#include "Classes/dsp/StereoPeakLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
// -1 dB, about 0.891 of full scale.
const float kThreshold = std::pow(10.0f, -1.0f / 20.0f);

struct Pair {
    explicit Pair(std::size_t frames) : left(frames), right(frames) {}
    std::vector<float> left;
    std::vector<float> right;
};

Pair sine(float amplitude, std::size_t frames)
{
    Pair pair(frames);
    for (std::size_t i = 0; i < frames; ++i)
        pair.left[i] = pair.right[i] = amplitude * float(std::sin(2.0 * M_PI * 1000.0 * double(i) / kRate));
    return pair;
}

Pair constant(float left, float right, std::size_t frames)
{
    Pair pair(frames);
    std::fill(pair.left.begin(), pair.left.end(), left);
    std::fill(pair.right.begin(), pair.right.end(), right);
    return pair;
}

void process(StereoPeakLimiter& limiter, Pair& pair)
{
    // In blocks, as the render thread hands them over.
    for (std::size_t start = 0; start < pair.left.size(); start += 512) {
        const auto frames = std::uint32_t(std::min<std::size_t>(512, pair.left.size() - start));
        limiter.process(pair.left.data() + start, pair.right.data() + start, frames);
    }
}

TEST(StereoPeakLimiterTest, PassesAQuietSignalBitForBit)
{
    StereoPeakLimiter limiter({});
    // 0.85 stays below the threshold, so the gain must remain exactly 1 for the output to match
    // bit for bit.
    const Pair input = sine(0.85f, 4410);
    Pair output = input;
    process(limiter, output);
    EXPECT_EQ(output.left, input.left);
    EXPECT_EQ(output.right, input.right);
}

TEST(StereoPeakLimiterTest, HoldsALoudSignalAtTheThresholdAndNeverBeyondFullScale)
{
    StereoPeakLimiter limiter({});
    Pair pair = sine(4.0f, 44100);
    process(limiter, pair);
    float peak = 0.0f;
    for (std::size_t i = 0; i < pair.left.size(); ++i) {
        ASSERT_LE(std::fabs(pair.left[i]), 1.0f) << i;
        // The full-scale limit holds from the first sample, but the peak is taken only after 0.1
        // s, once the gain has settled.
        if (i > 4410) peak = std::max(peak, std::fabs(pair.left[i]));
    }
    EXPECT_NEAR(peak, kThreshold, 0.01f);
}

TEST(StereoPeakLimiterTest, AttacksWithinAFewSamplesAndReleasesWithItsTimeConstant)
{
    StereoPeakLimiter limiter({});
    Pair loud = constant(2.0f, 2.0f, 8);
    process(limiter, loud);
    EXPECT_NEAR(limiter.gain(0), kThreshold / 2.0f, 0.01f * kThreshold / 2.0f);   // 10 µs ≈ 0.44 samples
    Pair settle = constant(2.0f, 2.0f, 4410);
    process(limiter, settle);
    const float reduced = limiter.gain(0);

    // 0.3 s is one release time constant. The gain starts near 0.446 and heads for 1, so it should
    // have reached 1 - 0.554 × 0.368, about 0.796.
    Pair quiet = constant(0.5f, 0.5f, std::size_t(0.3 * kRate));
    process(limiter, quiet);
    const float afterOneTimeConstant = 1.0f - (1.0f - reduced) * float(std::exp(-1.0));
    EXPECT_NEAR(limiter.gain(0), afterOneTimeConstant, 0.005f);

    // Six seconds are twenty more time constants. The exact comparisons then require the gain to
    // arrive at 1, not just come close.
    Pair recovered = constant(0.5f, 0.5f, std::size_t(6.0 * kRate));
    process(limiter, recovered);
    EXPECT_EQ(limiter.gain(0), 1.0f);
    EXPECT_EQ(recovered.left.back(), 0.5f);
}

struct LinkCase {
    bool linked;
    float expectedRight;
};
class StereoPeakLimiterLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(StereoPeakLimiterLinkTest, LoudLeftLowersTheRightOnlyWhenLinked)
{
    StereoPeakLimiter limiter({});
    limiter.setLinked(GetParam().linked);
    Pair pair = constant(2.0f, 0.5f, 4410);
    process(limiter, pair);
    EXPECT_NEAR(pair.left.back(), kThreshold, 1e-4f);
    EXPECT_NEAR(pair.right.back(), GetParam().expectedRight, 1e-4f);
}

// Linked, the right channel shares the left's gain of about 0.446, so 0.5 becomes 0.223. Unlinked,
// it is below the threshold and passes unchanged.
INSTANTIATE_TEST_SUITE_P(Table, StereoPeakLimiterLinkTest,
                         ::testing::Values(LinkCase{true, 0.5f * kThreshold / 2.0f}, LinkCase{false, 0.5f}));

}  // namespace
