/*
 * Feeds known signals to the transform and checks what is derived from it: magnitudes, octave
 * buckets and a colour. A manager is made by create(), which gives null for a size it refuses, so
 * tests check the pointer before use. performFFTWithDataWithSize() stores its result in the
 * manager, and the magnitude and colour methods read it from there, so the transform has to run
 * first. The bucket analysis instead works on an array passed in by the caller, which lets its
 * tests set single magnitudes by hand.
 */
#include "Classes/dsp/CWFFTManager.h"

#include "Platform/Foundation/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t kSize = 2048;

/// A sine that completes exactly `bin` cycles in `size` samples: all its energy at one bin.
std::vector<float> binSine(double bin, std::uint32_t size = kSize, float amplitude = 1.0f)
{
    std::vector<float> samples(size);
    for (std::uint32_t n = 0; n < size; ++n)
        samples[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * n / size));
    return samples;
}

// The output array needs half the transform size, one entry per bin below the Nyquist frequency;
// fewer would be refused.
std::vector<float> magnitudesOf(const CWFFTManager& manager)
{
    std::vector<float> magnitudes(manager.size() / 2);
    std::uint32_t used = 0;
    manager.fillArrayWithMagnitudeFFTMaxSizeUsedSize(magnitudes.data(), manager.size() / 2, used);
    EXPECT_EQ(used, manager.size() / 2);
    return magnitudes;
}

class CWFFTManagerCreateTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(CWFFTManagerCreateTest, RefusesSizesThatAreNoPowerOfTwo)
{
    // Has to exist before create() runs, or the message would be missed.
    const platform::LogCapture log;
    EXPECT_EQ(CWFFTManager::create(GetParam(), 44100), nullptr);
    EXPECT_EQ(log.count("Error: Unable to allocate space for the Fourier Transformation!"), 1u);
}

// 2 is refused as well although it is a power of two, and so is 0.
INSTANTIATE_TEST_SUITE_P(Table, CWFFTManagerCreateTest, ::testing::Values(0u, 2u, 3u, 1000u, 2049u));

struct PeakCase {
    double bin;
};
class CWFFTManagerPeakTest : public ::testing::TestWithParam<PeakCase> {};

TEST_P(CWFFTManagerPeakTest, ASineAtABinCentrePeaksAtThatBin)
{
    auto manager = CWFFTManager::create(kSize, 44100);
    ASSERT_NE(manager, nullptr);
    // The temporary vector lives until the end of this statement, so its data stays valid during
    // the call.
    manager->performFFTWithDataWithSize(binSine(GetParam().bin).data(), kSize);
    const std::vector<float> magnitudes = magnitudesOf(*manager);
    // The window spreads a sine into the two neighbouring bins, at 0.23 against 0.54 of its
    // height, so the peak bin stays clear. The peak expected below is 0.54 × 1,024 = 552.96.
    const auto peak = std::max_element(magnitudes.begin(), magnitudes.end()) - magnitudes.begin();
    EXPECT_EQ(peak, static_cast<std::ptrdiff_t>(GetParam().bin));
    // Unnormalised, Hamming-windowed: the peak is 0.54 × size ÷ 2 for a unit sine.
    EXPECT_NEAR(magnitudes[std::size_t(peak)], 0.54 * kSize / 2, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, CWFFTManagerPeakTest,
                         ::testing::Values(PeakCase{3}, PeakCase{100}, PeakCase{511}, PeakCase{1000}, PeakCase{1022}));

TEST(CWFFTManagerTest, PacksTheConstantAndNyquistTermsIntoTheFirstEntry)
{
    auto manager = CWFFTManager::create(8, 44100);
    ASSERT_NE(manager, nullptr);
    // 1 + (−1)^n: a constant and a Nyquist component of equal height.
    const std::vector<float> samples{2, 0, 2, 0, 2, 0, 2, 0};
    manager->performFFTWithDataWithSize(samples.data(), 8);
    double window[8];
    double constant = 0.0, nyquist = 0.0;
    for (int n = 0; n < 8; ++n) {
        // The window divides by the size, 8, and not by 7. Only even samples are non-zero, with
        // window values 0.08, 0.54, 1 and 0.54, so both sums are 2 × 2.16 = 4.32.
        window[n] = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * n / 8);
        constant += samples[std::size_t(n)] * window[n];
        nyquist += samples[std::size_t(n)] * window[n] * (n % 2 ? -1.0 : 1.0);
    }
    EXPECT_NEAR(manager->realPart()[0], constant, 1e-4);
    EXPECT_NEAR(manager->imaginaryPart()[0], nyquist, 1e-4);
    float magnitudes[4];
    std::uint32_t used = 0;
    manager->fillArrayWithMagnitudeFFTMaxSizeUsedSize(magnitudes, 4, used);
    EXPECT_EQ(used, 4u);
    // Entry 0 mixes two frequencies: both terms are purely real for real input and share one
    // complex slot. Here it is 4.32 × √2 = 6.11.
    EXPECT_NEAR(magnitudes[0], std::hypot(constant, nyquist), 1e-4);
}

TEST(CWFFTManagerTest, ATransformOfAnotherSizeOnlyLogs)
{
    auto manager = CWFFTManager::create(kSize, 44100);
    ASSERT_NE(manager, nullptr);
    manager->performFFTWithDataWithSize(binSine(40).data(), kSize);
    const std::vector<float> before = magnitudesOf(*manager);

    const platform::LogCapture log;
    const std::vector<float> other = binSine(10, 1024);
    manager->performFFTWithDataWithSize(other.data(), 1024);
    EXPECT_EQ(log.count("Error: Using fft with different size"), 1u);
    // The refused call must leave the earlier spectrum in place, so the comparison is exact.
    EXPECT_EQ(magnitudesOf(*manager), before);
}

TEST(CWFFTManagerTest, AMagnitudeArrayBelowHalfTheSizeIsLeftAloneAndReportsNothing)
{
    auto manager = CWFFTManager::create(kSize, 44100);
    ASSERT_NE(manager, nullptr);
    manager->performFFTWithDataWithSize(binSine(40).data(), kSize);
    // The 7s and the 99 are markers: the array must keep its values, while the count must be reset
    // to 0.
    std::vector<float> magnitudes(kSize / 2, 7.0f);
    std::uint32_t used = 99;
    const platform::LogCapture log;
    manager->fillArrayWithMagnitudeFFTMaxSizeUsedSize(magnitudes.data(), kSize / 2 - 1, used);
    EXPECT_EQ(log.count("Error: size is too small"), 1u);
    EXPECT_EQ(used, 0u);
    EXPECT_TRUE(std::all_of(magnitudes.begin(), magnitudes.end(), [](float m) { return m == 7.0f; }));
}

struct BucketCase {
    std::uint32_t size;
    std::uint32_t sampleRate;
    std::vector<std::int16_t> edges;
};
class CWFFTManagerBucketTest : public ::testing::TestWithParam<BucketCase> {};

TEST_P(CWFFTManagerBucketTest, MakesOctaveBucketsAbove80HzEndingAtTheLastMagnitude)
{
    const BucketCase& c = GetParam();
    auto manager = CWFFTManager::create(c.size, c.sampleRate);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->numberOfBuckets(), static_cast<std::int16_t>(c.edges.size() - 1));
    for (std::size_t i = 0; i < c.edges.size(); ++i) EXPECT_EQ(manager->bucketEdge(i), c.edges[i]) << "edge " << i;
}

// The edges lie at 80, 240, 560, 1,200 Hz and so on, each bucket twice as wide as the one before.
// They are divided by the whole-number bin width and rounded up: 44,100 ÷ 2,048 gives 21, so 80 ÷
// 21 becomes 4 and 240 ÷ 21 becomes 12.
INSTANTIATE_TEST_SUITE_P(
    Table, CWFFTManagerBucketTest,
    ::testing::Values(BucketCase{2048, 22050, {0, 8, 24, 56, 120, 248, 504, 1016, 1023}},
                      BucketCase{2048, 44100, {0, 4, 12, 27, 58, 119, 240, 484, 972, 1023}},
                      // A rate below the size: buckets 1 Hz wide rather than a division by zero.
                      BucketCase{2048, 1000, {0, 80, 240, 560, 1023}},
                      // A small transform: the last edge is its own last magnitude, not 1,023.
                      BucketCase{256, 22050, {0, 1, 3, 7, 14, 29, 59, 119, 127}}));

class CWFFTManagerAnalysisTest : public ::testing::Test {
protected:
    // At 22,050 Hz the edges are 0, 8, 24, 56, 120, 248, 504, 1016, 1023.
    std::unique_ptr<CWFFTManager> manager = CWFFTManager::create(kSize, 22050);
    // One entry less than half the size is enough, as the last edge, 1,023, is exclusive.
    std::vector<float> magnitudes = std::vector<float>(kSize / 2 - 1, 0.0f);
    double average = -1.0;
    // Both input and output: the search for the largest bucket sum starts from this value, so it
    // has to be 0 for a normal analysis.
    float largest = 0.0f;
    float position = -1.0f;

    void analyse()
    {
        manager->computeBucketAnalysisReturningAverageOfBucketSumMaxBucketSumRelativePositionOfMaximumMagnituedArray(
            average, largest, position, magnitudes.data());
    }
};

TEST_F(CWFFTManagerAnalysisTest, ALoneValueAtABucketsStartGivesThatBucketsPosition)
{
    magnitudes[24] = 4.0f;
    analyse();
    // The average is taken over the eight buckets: 4 ÷ 8. The value sits at the start of bucket 2,
    // so the position is 2 ÷ 8 with nothing added for the place inside the bucket.
    EXPECT_DOUBLE_EQ(average, 0.5);
    EXPECT_FLOAT_EQ(largest, 4.0f);
    EXPECT_FLOAT_EQ(position, 2.0f / 8.0f);
}

TEST_F(CWFFTManagerAnalysisTest, AnEvenBucketCentresBetweenItsMagnitudes)
{
    std::fill(magnitudes.begin(), magnitudes.begin() + 8, 1.0f);
    analyse();
    // Σk ÷ (n × n) = 28 ÷ 64 for eight equal magnitudes.
    EXPECT_FLOAT_EQ(position, (28.0f / 64.0f) / 8.0f);
}

TEST_F(CWFFTManagerAnalysisTest, TheFirstOfEqualBucketSumsWins)
{
    magnitudes[10] = 3.0f;   // bucket 1
    magnitudes[130] = 3.0f;  // bucket 4
    analyse();
    // Index 10 lies 2 into bucket 1, which runs from 8 to 24 and is 16 wide: 0.125 + 0.125 ÷ 8 =
    // 0.1406. Bucket 4 has the same sum, but an equal sum doesn't replace the earlier one.
    EXPECT_FLOAT_EQ(position, 1.0f / 8.0f + (2.0f / 16.0f) / 8.0f);
}

TEST_F(CWFFTManagerAnalysisTest, NoBucketCountsWhenTheMaximumStartsAboveEverySum)
{
    magnitudes[600] = 3.0f;
    largest = 10.0f;
    analyse();
    EXPECT_FLOAT_EQ(largest, 10.0f);
    // The position is set to 0 rather than left at −1, so a caller can't tell this from a maximum
    // at the very start.
    EXPECT_FLOAT_EQ(position, 0.0f);
}

TEST(CWFFTManagerColorTest, ASilentWindowIsFullyRed)
{
    auto manager = CWFFTManager::create(kSize, 22050);
    ASSERT_NE(manager, nullptr);
    const std::vector<float> silence(kSize, 0.0f);
    manager->performFFTWithDataWithSize(silence.data(), kSize);
    // Silence has no energy to share out between the bands, so a fixed colour is expected.
    const CWFFTManager::Color color = manager->createColorFromProcessedFFTData();
    EXPECT_FLOAT_EQ(color.red, 1.0f);
    EXPECT_FLOAT_EQ(color.green, 0.0f);
    EXPECT_FLOAT_EQ(color.blue, 0.0f);
}

// The order must match the channels array in the test below, since the enum value is compared with
// an index into it.
enum class Channel { red, green, blue };
struct ColorCase {
    double bin;
    Channel strongest;
};
class CWFFTManagerColorBandTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(CWFFTManagerColorBandTest, LowEnergyIsRedMiddleGreenHighBlue)
{
    auto manager = CWFFTManager::create(kSize, 22050);
    ASSERT_NE(manager, nullptr);
    manager->performFFTWithDataWithSize(binSine(GetParam().bin).data(), kSize);
    const CWFFTManager::Color color = manager->createColorFromProcessedFFTData();
    const float channels[] = {color.red, color.green, color.blue};
    const auto strongest = std::max_element(std::begin(channels), std::end(channels)) - std::begin(channels);
    EXPECT_EQ(strongest, static_cast<std::ptrdiff_t>(GetParam().strongest));
    // One band holds nearly everything: a saturated colour.
    EXPECT_FLOAT_EQ(*std::min_element(std::begin(channels), std::end(channels)), 0.0f);
}

// Bins are 10.77 Hz wide here, so the sines lie near 43 Hz, 1,615 Hz and 7,537 Hz.
INSTANTIATE_TEST_SUITE_P(Table, CWFFTManagerColorBandTest,
                         ::testing::Values(ColorCase{4, Channel::red}, ColorCase{150, Channel::green},
                                           ColorCase{700, Channel::blue}));

}  // namespace
