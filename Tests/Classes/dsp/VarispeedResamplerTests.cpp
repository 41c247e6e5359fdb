/*
 * These tests check a resampler that reads its input at a variable speed, given as a pair of input
 * and output rates. Each render is a pair of calls: inputFramesNeeded tells how many input frames
 * the wanted output takes, then process gets exactly that many with the same rates. The resampler
 * carries its history and fractional position from call to call, so the answers depend on what was
 * processed before. Sound quality is judged by fitting the expected sines and measuring the rest.
 */
#include "Classes/dsp/VarispeedResampler.h"

#include <gtest/gtest.h>

#include "Support/SignalProbe.h"

#include <cmath>
#include <vector>

namespace {

using qbtest::SignalProbe;

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

// Runs `signal` through a resampler at `speed` (input frames per output frame) in calls of
// `block` output frames; answers the output and the input frames it took.
std::vector<float> resample(const std::vector<float>& signal, double speed, std::uint32_t block, std::size_t outputs,
                            std::size_t* consumed = nullptr)
{
    VarispeedResampler resampler(8192);
    std::vector<float> out(outputs);
    std::size_t at = 0;
    for (std::size_t done = 0; done < outputs; done += block) {
        const auto n = std::uint32_t(std::min<std::size_t>(block, outputs - done));
        // The answer holds only for this n, this speed and the present position, so it is asked
        // anew before each process call. An output rate of kRate / speed makes each output frame
        // advance by speed input frames.
        const std::uint32_t k = resampler.inputFramesNeeded(n, kRate, kRate / speed);
        resampler.process(signal.data() + at, k, out.data() + done, n, kRate, kRate / speed);
        // Nothing guards the end of signal: it must hold about outputs × speed frames plus the
        // lookahead. At speed 1.25, 88,200 outputs take some 110,250 of the 132,300 frames
        // supplied.
        at += k;
    }
    if (consumed) *consumed = at;
    return out;
}

// Power of what is left of `samples[from, from + count)` once the sines at `frequencies` are
// fitted away, relative to the power of those sines, in dB.
double residualDb(const std::vector<float>& samples, const std::vector<double>& frequencies, std::size_t from,
                  std::size_t count)
{
    std::vector<double> residual(samples.begin() + long(from), samples.begin() + long(from + count));
    double tonePower = 0.0;
    for (double f : frequencies) {
        double s = 0.0;
        double c = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            // The phase counts from the start of samples, not of the window, and the subtraction
            // below must use the same phase to cancel the tone.
            const double w = 2.0 * kPi * f * double(from + i) / kRate;
            s += samples[from + i] * std::sin(w);
            c += samples[from + i] * std::cos(w);
        }
        // Over whole periods sin² and cos² average one half, so doubling the mean gives the
        // amplitudes. The window must hold whole periods of each frequency; only then do the tones
        // not disturb each other's fit.
        s *= 2.0 / double(count);
        c *= 2.0 / double(count);
        tonePower += (s * s + c * c) / 2.0;
        for (std::size_t i = 0; i < count; ++i) {
            const double w = 2.0 * kPi * f * double(from + i) / kRate;
            residual[i] -= s * std::sin(w) + c * std::cos(w);
        }
    }
    double rest = 0.0;
    for (double r : residual) rest += r * r;
    // A result of -60 dB means that the remainder holds a millionth of the tones' power.
    return 10.0 * std::log10(rest / double(count) / tonePower);
}

TEST(VarispeedResamplerTest, AtSpeedOneAndAQuarterTwoTonesKeepEverythingElseSixtyDecibelsDown)
{
    const std::size_t frames = 3 * 44100;
    std::vector<float> input = SignalProbe::sine(1000.0, frames, 0.4f);
    const std::vector<float> high = SignalProbe::sine(5000.0, frames, 0.4f);
    for (std::size_t i = 0; i < frames; ++i) input[i] += high[i];
    // Reading 1.25 times as fast raises 1000 and 5000 Hz to 1250 and 6250 Hz, the tones fitted
    // below.
    const std::vector<float> out = resample(input, 1.25, 512, 2 * 44100);
    // Whole periods of both tones, past the start the zero history shapes.
    EXPECT_LT(residualDb(out, {1250.0, 6250.0}, 4410, 44100), -60.0);
}

TEST(VarispeedResamplerTest, AtSpeedOneTheOutputIsTheInputInPlace)
{
    const std::vector<float> input = SignalProbe::sine(1000.0, 20000, 0.5f);
    const std::vector<float> out = resample(input, 1.0, 256, 16384);
    double worst = 0.0;
    // Comparing equal indices also shows that the lookahead leaves no delay. The first 200 frames
    // are skipped because the empty history still shapes the start.
    for (std::size_t i = 200; i < out.size(); ++i) worst = std::max(worst, double(std::fabs(out[i] - input[i])));
    EXPECT_LT(worst, 1e-3);
}

TEST(VarispeedResamplerTest, TakesTheLookaheadOnceAndThenExactlyTheRatiosShare)
{
    VarispeedResampler resampler(8192);
    EXPECT_EQ(resampler.inputFramesNeeded(512, kRate, kRate), 512 + VarispeedResampler::kLookaheadFrames);
    std::vector<float> in(8192, 0.0f);
    std::vector<float> out(512);
    resampler.process(in.data(), 512 + VarispeedResampler::kLookaheadFrames, out.data(), 512, kRate, kRate);
    // The lookahead is already held, so only the 512 new frames are due. Asking does not move the
    // position, which is why the next question at another speed still starts from the same place.
    EXPECT_EQ(resampler.inputFramesNeeded(512, kRate, kRate), 512u);
    // The first frame of a faster call still stands one slower step ahead.
    EXPECT_EQ(resampler.inputFramesNeeded(512, kRate, kRate / 2.0), 1u + 511u * 2u);
    resampler.process(in.data(), 1023, out.data(), 512, kRate, kRate / 2.0);
    // The pending step is now two frames long as well, so all 512 steps count double.
    EXPECT_EQ(resampler.inputFramesNeeded(512, kRate, kRate / 2.0), 1024u);
    resampler.reset();
    EXPECT_EQ(resampler.inputFramesNeeded(512, kRate, kRate), 512 + VarispeedResampler::kLookaheadFrames);
}

TEST(VarispeedResamplerTest, OverManyCallsAtChangingSpeedsTheInputTakenIsTheSumOfTheShares)
{
    VarispeedResampler resampler(8192);
    std::vector<float> in(8192, 0.25f);
    std::vector<float> out(1024);
    const double speeds[] = {1.0, 1.03, 0.5, 2.0, 0.006, 7.0, 1.0 / 3.0};
    double share = 0.0;
    std::size_t taken = 0;
    for (int round = 0; round < 40; ++round) {
        for (double speed : speeds) {
            const std::uint32_t n = 128 + 64 * std::uint32_t(round % 3);
            const std::uint32_t k = resampler.inputFramesNeeded(n, kRate, kRate / speed);
            resampler.process(in.data(), k, out.data(), n, kRate, kRate / speed);
            // The 280 calls use fractional speeds. If each call rounded on its own the errors
            // would add up, whereas a carried fraction keeps the total within one frame.
            taken += k;
            share += n * speed;
        }
    }
    // The lookahead, and less than a frame of the fraction still to come.
    EXPECT_NEAR(double(taken), share + VarispeedResampler::kLookaheadFrames, 1.0);
    // The last round renders 128 frames per call, so this covers the whole output of the final
    // call.
    for (std::uint32_t i = 0; i < 128; ++i) ASSERT_NEAR(out[i], 0.25f, 1e-4f) << i;   // DC passes at unit gain
}

struct SplitCase {
    double speed;
    std::uint32_t input;
};

class VarispeedResamplerSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(VarispeedResamplerSplitTest, OutputForInputIsTheLargestCountThatFits)
{
    VarispeedResampler resampler(8192);
    std::vector<float> in(8192, 0.0f);
    std::vector<float> out(8192);
    // Takes the lookahead first. Otherwise an input as small as 3 frames could not yield any
    // output, and the test needs n above zero.
    resampler.process(in.data(), resampler.inputFramesNeeded(100, kRate, kRate), out.data(), 100, kRate, kRate);
    const double outputRate = kRate / GetParam().speed;
    const std::uint32_t n = resampler.outputFramesForInput(GetParam().input, kRate, outputRate);
    ASSERT_GT(n, 0u);
    EXPECT_LE(resampler.inputFramesNeeded(n, kRate, outputRate), GetParam().input);
    // One more output frame must need more input than there is, which proves n to be the largest
    // count and not just one that fits.
    EXPECT_GT(resampler.inputFramesNeeded(n + 1, kRate, outputRate), GetParam().input);
}

INSTANTIATE_TEST_SUITE_P(Table, VarispeedResamplerSplitTest,
                         ::testing::Values(SplitCase{1.0, 8192}, SplitCase{16.5, 8192}, SplitCase{7.0, 1000},
                                           SplitCase{0.25, 3}, SplitCase{1.0 / 3.0, 8192}));

TEST(VarispeedResamplerTest, AtCrawlingSpeedsTheHeldFramesServeWholeCalls)
{
    VarispeedResampler resampler(8192);
    std::vector<float> in(8192, 0.0f);
    std::vector<float> out(64);
    resampler.process(in.data(), resampler.inputFramesNeeded(64, kRate, kRate / 0.004), out.data(), 64, kRate,
                      kRate / 0.004);
    // 64 frames at this speed advance by only 0.256 of an input frame, so after the first call a
    // second one still finds everything it needs in the history.
    EXPECT_EQ(resampler.inputFramesNeeded(64, kRate, kRate / 0.004), 0u);
}

TEST(VarispeedResamplerTest, ProcessingAllocatesNothing)
{
    VarispeedResampler resampler(8192);
    std::vector<float> in(8192, 0.1f);
    std::vector<float> out(512);
    const platform::rt::AudioThreadScope audioThread;
    // Counting starts only after the resampler and both buffers exist, so their own allocations
    // stay out of it. The speeds then change from call to call, so switching has to do without
    // allocation too.
    const qbtest::AllocationCounter allocations;
    for (double speed : {1.0, 1.25, 3.0, 0.5}) {
        const std::uint32_t k = resampler.inputFramesNeeded(512, kRate, kRate / speed);
        resampler.process(in.data(), k, out.data(), 512, kRate, kRate / speed);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
