/*
 * These tests feed known sines, constants and silence into the spectrum in render-sized slices and
 * read the result back as linear or logarithmic bins. A full window must arrive before there is
 * anything to read, so most tests feed one first. Expected values follow from the sine's bin
 * number and amplitude, and arrays prefilled with 42 reveal whether a refused call wrote anything.
 * Smoothed reads average the last three spectra, which makes the number of windows fed part of
 * each smoothing test.
 */
#include "Classes/QBFilePlayer/QBPlayerSpectrum.h"

#include "Platform/RealTime/AudioThreadScope.h"
#include "Platform/Foundation/Log.h"
#include "Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr std::uint32_t kWindow = QBPlayerSpectrum::kWindowSize;

/// One window of a sine that completes exactly `bin` cycles in it.
std::vector<float> binSine(double bin, float amplitude = 0.5f)
{
    std::vector<float> samples(kWindow);
    for (std::uint32_t n = 0; n < kWindow; ++n)
        samples[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * n / kWindow));
    return samples;
}

/// Feeds `samples` in render-sized slices, as the player's render callback does.
void feed(QBPlayerSpectrum& spectrum, const std::vector<float>& samples, std::uint32_t slice = 512)
{
    for (std::size_t done = 0; done < samples.size(); done += slice) {
        // The last slice shrinks to what remains, so the read never passes the end of the samples.
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(slice, samples.size() - done));
        spectrum.processLeftChannel(samples.data() + done, n);
    }
}

/// The spectrum as 1,023 linear bins: twice the magnitudes 0 … 1,021, one per bin.
std::vector<float> linearBins(QBPlayerSpectrum& spectrum, bool smoothed)
{
    std::vector<float> bins(1023, 0.0f);
    // EXPECT is used because ASSERT needs a function returning void. A refusal is reported, and
    // the zero-filled bins are still returned.
    EXPECT_TRUE(spectrum.fillArrayWithCurrentAudioFFT(bins.data(), 1023, false, smoothed));
    return bins;
}

class QBPlayerSpectrumTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test and each parameter, so every one starts
    // with no window and no smoothing history.
    platform::Ref<QBPlayerSpectrum> spectrum = platform::make<QBPlayerSpectrum>();
};

TEST_F(QBPlayerSpectrumTest, AnswersNothingUntilAFullWindowArrived)
{
    std::vector<float> array(8, 42.0f);
    EXPECT_FALSE(spectrum->fillArrayWithCurrentAudioFFT(array.data(), 8, false, false));
    // One sample short of a window must still be refused; the single sample fed further down
    // completes it.
    const std::vector<float> almost(kWindow - 1, 0.25f);
    feed(*spectrum, almost);
    EXPECT_FALSE(spectrum->fillArrayWithCurrentAudioFFT(array.data(), 8, true, true));
    EXPECT_TRUE(std::all_of(array.begin(), array.end(), [](float v) { return v == 42.0f; }));

    const float one = 0.25f;
    spectrum->processLeftChannel(&one, 1);
    EXPECT_TRUE(spectrum->fillArrayWithCurrentAudioFFT(array.data(), 8, false, false));
}

TEST_F(QBPlayerSpectrumTest, SilenceClipsToMinusOneEverywhere)
{
    // Zero magnitude has no finite decibel value, so it lands on the floor of -1, which a linear
    // bin holding one magnitude doubles to -2.
    feed(*spectrum, std::vector<float>(kWindow, 0.0f));
    const std::vector<float> bins = linearBins(*spectrum, false);
    // Linear bins are twice the mean; the last bin has no magnitude left and reads 0.
    for (std::size_t i = 0; i + 1 < bins.size(); ++i) ASSERT_FLOAT_EQ(bins[i], -2.0f) << "bin " << i;
    EXPECT_FLOAT_EQ(bins.back(), 0.0f);
}

TEST_F(QBPlayerSpectrumTest, ScalesDecibelsAgainstAQuarterByAHundredth)
{
    // A unit-amplitude sine at a bin centre: the Hamming-windowed transform gives 0.54 × 1,024.
    feed(*spectrum, binSine(64, 1.0f));
    const std::vector<float> bins = linearBins(*spectrum, false);
    // 0.54 × 1024 / 0.25 is 2211.84, or about 66.9 dB, which scales to 0.669. The linear bin
    // doubles that to about 1.338.
    const double expected = 20.0 * std::log10(0.54 * 1024 / 0.25) * 0.01;
    EXPECT_NEAR(bins[64], 2.0 * expected, 1e-3);
}

struct PeakCase {
    double sineBin;
    std::uint32_t numberOfBins;
    bool logarithmic;
    std::size_t expectedBin;
};
class QBPlayerSpectrumPeakTest : public QBPlayerSpectrumTest, public ::testing::WithParamInterface<PeakCase> {};

TEST_P(QBPlayerSpectrumPeakTest, ASineAtABinCentrePeaksInTheBinThatHoldsIt)
{
    const PeakCase c = GetParam();
    feed(*spectrum, binSine(c.sineBin));
    // Smoothing after one window averages with an empty history, which scales the values but
    // leaves the peak where it was.
    for (const bool smoothed : {false, true}) {
        std::vector<float> bins(c.numberOfBins, 0.0f);
        ASSERT_TRUE(spectrum->fillArrayWithCurrentAudioFFT(bins.data(), c.numberOfBins, c.logarithmic, smoothed));
        const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
        EXPECT_EQ(peak, static_cast<std::ptrdiff_t>(c.expectedBin)) << (smoothed ? "smoothed" : "real time");
    }
}

// In the linear rows the expected bin is the sine's bin divided by the magnitudes per bin, rounded
// down: 100 / 2 = 50 and 700 / 103 = 6. In the logarithmic rows 20 falls in 14–26, the third bin,
// so index 2. With thirteen bins of width one starting at magnitude 1, magnitude 5 has index 4.
INSTANTIATE_TEST_SUITE_P(
    Table, QBPlayerSpectrumPeakTest,
    ::testing::Values(PeakCase{300, 1023, false, 300},  // one magnitude per bin
                      PeakCase{100, 512, false, 50},    // two magnitudes per bin
                      PeakCase{700, 10, false, 6},      // 103 magnitudes per bin
                      // Ten logarithmic bins hold magnitudes 1–5, 6–13, 14–26, 27–48, 49–85, …
                      PeakCase{20, 10, true, 2},
                      PeakCase{60, 10, true, 4},
                      // Thirteen start one magnitude wide and stay so (1.7 truncates to 1).
                      PeakCase{5, 13, true, 4}));

struct LimitCase {
    bool logarithmic;
    std::uint32_t numberOfBins;
    bool accepted;
};
class QBPlayerSpectrumLimitTest : public QBPlayerSpectrumTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(QBPlayerSpectrumLimitTest, AllowsThirteenLogarithmicAnd1023LinearBins)
{
    const LimitCase c = GetParam();
    // With a window already fed, a refusal can come only from the number of bins.
    feed(*spectrum, binSine(40));
    std::vector<float> array(c.numberOfBins, 42.0f);
    // The capture must exist before the call so that it sees the logged line.
    const platform::LogCapture log;
    EXPECT_EQ(spectrum->fillArrayWithCurrentAudioFFT(array.data(), c.numberOfBins, c.logarithmic, false), c.accepted);
    const char* line = c.logarithmic ? "Error: Array too small for logaritmic output!!!"
                                     : "Error: Array too small for linear output!!!";
    EXPECT_EQ(log.count(line), c.accepted ? 0u : 1u);
    const bool untouched = std::all_of(array.begin(), array.end(), [](float v) { return v == 42.0f; });
    // An accepted call has to change at least one element, and a refused one none.
    EXPECT_EQ(untouched, !c.accepted);
    // NaN differs from 42 and would pass as written above, so it needs its own check.
    for (const float v : array) ASSERT_FALSE(std::isnan(v));
}

// Each limit is tested on both sides, 13 against 14 and 1023 against 1024, along with the smallest
// request of one bin.
INSTANTIATE_TEST_SUITE_P(Table, QBPlayerSpectrumLimitTest,
                         ::testing::Values(LimitCase{true, 1, true}, LimitCase{true, 13, true},
                                           LimitCase{true, 14, false}, LimitCase{false, 1, true},
                                           LimitCase{false, 1023, true}, LimitCase{false, 1024, false}));

TEST_F(QBPlayerSpectrumTest, NoBinsAskedForWritesNothing)
{
    // A window is available, so the two refusals below come from the zero count and the null
    // pointer, not from missing data.
    feed(*spectrum, binSine(40));
    float untouched = 42.0f;
    EXPECT_FALSE(spectrum->fillArrayWithCurrentAudioFFT(&untouched, 0, false, false));
    EXPECT_FALSE(spectrum->fillArrayWithCurrentAudioFFT(nullptr, 4, false, false));
    EXPECT_EQ(untouched, 42.0f);
}

TEST_F(QBPlayerSpectrumTest, SmoothingIsTheMeanOfTheLastThreeSpectra)
{
    // Four spectra for a history of three: the first, at amplitude 1.0, must have dropped out of
    // the mean.
    const std::vector<float> amplitudes{1.0f, 0.5f, 0.1f, 0.8f};
    std::vector<std::vector<float>> realTime;
    for (const float amplitude : amplitudes) {
        feed(*spectrum, binSine(200, amplitude));
        // The real-time spectrum is saved after each window because the next one replaces it.
        realTime.push_back(linearBins(*spectrum, false));
    }
    const std::vector<float> smoothed = linearBins(*spectrum, true);
    // These cover the peak at 200, its neighbour, and two bins far from the sine.
    for (const std::size_t bin : {std::size_t{0}, std::size_t{199}, std::size_t{200}, std::size_t{500}}) {
        const float mean = (realTime[1][bin] + realTime[2][bin] + realTime[3][bin]) / 3.0f;
        EXPECT_NEAR(smoothed[bin], mean, 1e-5) << "bin " << bin;
    }
    // Guards against a smoothed read that just returns the latest spectrum.
    EXPECT_NE(smoothed[200], realTime[3][200]);
}

TEST_F(QBPlayerSpectrumTest, TheFirstSpectraAreSmoothedAgainstSilentHistory)
{
    feed(*spectrum, binSine(200, 1.0f));
    const std::vector<float> realTime = linearBins(*spectrum, false);
    // The two spectra not yet measured count as 0, not as the silence floor of -1, so the mean is
    // (x + 0 + 0) / 3. For this unit sine that is about 1.338 / 3 = 0.446.
    EXPECT_NEAR(linearBins(*spectrum, true)[200], realTime[200] / 3.0f, 1e-5);
}

TEST_F(QBPlayerSpectrumTest, TheRenderThreadCallAllocatesNothing)
{
    const std::vector<float> samples = binSine(77);
    std::vector<float> stream;
    // The whole stream is built up front, since growing the vector inside the counted scope would
    // itself allocate.
    for (int i = 0; i < 10; ++i) stream.insert(stream.end(), samples.begin(), samples.end());
    {
        const platform::rt::AudioThreadScope audioThread;
        const qbtest::AllocationCounter allocations;
        // Ten windows in slices of 471 make windows complete in the middle of a slice, so the
        // transform work falls inside the counted region too.
        feed(*spectrum, stream, 471);  // slices that straddle the windows
        EXPECT_EQ(allocations.count(), 0u);
    }
    // The output vector allocates, so it is created only after the counted scope has closed.
    std::vector<float> bins(512);
    ASSERT_TRUE(spectrum->fillArrayWithCurrentAudioFFT(bins.data(), 512, false, true));
    // 512 linear bins hold two magnitudes each, so the sine at 77 lands in bin 77 / 2 = 38. This
    // shows the slicing lost no samples at the window borders.
    EXPECT_EQ(std::max_element(bins.begin(), bins.end()) - bins.begin(), 38);
}

}  // namespace
