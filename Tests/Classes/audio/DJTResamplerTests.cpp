#include "Classes/audio/DJTResampler.h"

#include "Classes/QBFilePlayer/QBRateDelegate.h"
#include "DeckChainHarness.h"

#include <gtest/gtest.h>

#include "Support/AllocationCounter.h"
#include "Support/AudioFixtureFiles.h"
#include "Support/SignalProbe.h"

#include <algorithm>
#include <cmath>

namespace {

using qbtest::AudioFixtureFiles;
using qbtest::DeckChainHarness;
using qbtest::SignalProbe;

constexpr std::uint32_t kLookahead = VarispeedResampler::kLookaheadFrames;

// A rate source whose rate and scratch state the test sets; it counts the questions.
class FakeRateSource final : public platform::Object, public QBRateDelegate {
public:
    float rateForRenderCycleAtCurrentTimeBufferSize(float rate, float time, std::uint32_t frames) noexcept override
    {
        ++calls;
        lastTime = time;
        lastFrames = frames;
        return fixedRate ? *fixedRate : rate;
    }
    bool isScratching() const noexcept override { return scratching; }
    bool scratchAnimationMode() const noexcept override { return false; }
    float masterSpeed() const noexcept override { return 1.0f; }
    float currentAbsoluteAudioTime() const noexcept override { return lastTime; }
    bool preservesPitch() const noexcept override { return false; }

    std::optional<float> fixedRate;
    bool scratching = false;
    int calls = 0;
    float lastTime = 0.0f;
    std::uint32_t lastFrames = 0;
};

class DJTResamplerTest : public ::testing::Test {
protected:
    // A deck chain of one resampler over a file of `seconds` of `channel` on both sides.
    void loadChain(const std::vector<float>& channel)
    {
        resampler = platform::make<DJTResampler>(platform::StreamFormat::render(2), 4096);
        resampler->setFilePlayer(harness.player.get());
        harness.setChain({resampler});
        ASSERT_TRUE(harness.load(files.writeWav("chain.wav", {channel, channel})));
    }
    void loadSine(double frequency = 441.0, std::size_t frames = 3 * 44100)
    {
        loadChain(SignalProbe::sine(frequency, frames, 0.5f));
    }

    AudioFixtureFiles files;
    DeckChainHarness harness;
    platform::Ref<DJTResampler> resampler;
};

struct RateCase {
    float rate;
    std::uint32_t frames;
    float played;   // the signed speed the resampler plays at
};

class DJTResamplerRateTest : public DJTResamplerTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(DJTResamplerRateTest, PlaysAtTheRateWithTheLeastSpeedOfTheCycle)
{
    const RateCase c = GetParam();
    loadSine();
    harness.player->setStartFrame(44100);
    resampler->setSpeed(0.0f);
    harness.render(c.frames);   // stopped: the player takes the jump over; the lookahead is held
    ASSERT_TRUE(harness.waitForFeeder([&] { return harness.player->audioBuffer().numFramesAvailableToRead(true) > 8192; }));
    harness.player->setPlaying(true);
    const double start = harness.position();
    resampler->setSpeed(c.rate);
    const int cycles = 8;
    harness.renderCycles(cycles, c.frames);
    EXPECT_FLOAT_EQ(resampler->currentRate(), c.played);
    const double moved = harness.position() - start;
    if (c.played == 0.0f) {
        EXPECT_EQ(moved, 0.0);
        EXPECT_EQ(SignalProbe::peak(std::vector<float>(harness.left.end() - c.frames, harness.left.end())), 0.0);
    } else {
        // Up to the last output frame's place: the stopped cycle already took the lookahead.
        const double expected = (cycles * c.frames - 1) * c.played + std::copysign(1.0, c.played);
        EXPECT_NEAR(moved, expected, 1.0);
        EXPECT_NEAR(resampler->outputSampleRate(), 44100.0f / std::fabs(c.played), 0.5f);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DJTResamplerRateTest,
                         ::testing::Values(RateCase{0.004f, 512, 0.0f}, RateCase{0.006f, 512, 0.006f},
                                           RateCase{0.006f, 128, 0.015625f}, RateCase{-1.0f, 512, -1.0f},
                                           RateCase{1.0f, 512, 1.0f}, RateCase{1.03f, 256, 1.03f}));

TEST_F(DJTResamplerTest, AReverseRateTurnsThePlayerRoundInTheSameCycle)
{
    loadSine();
    harness.player->setPlaying(true);
    harness.renderCycles(40, 512);
    const double before = harness.position();
    resampler->setSpeed(-1.0f);
    harness.render(512);
    EXPECT_LT(harness.position(), before);
    EXPECT_TRUE(harness.player->playing());   // the model's request stands; the rate steers the direction
}

TEST_F(DJTResamplerTest, StoppingPlaysOneFadedCycleAtTheLastSpeedAndStartingFadesIn)
{
    loadChain(std::vector<float>(2 * 44100, 0.5f));
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    harness.clear();
    resampler->setSpeed(0.0f);
    const double before = harness.position();
    harness.render(512);
    EXPECT_GT(harness.position(), before);          // still played, at the last speed
    EXPECT_NEAR(harness.left[0], 0.5f, 1e-3f);
    EXPECT_NEAR(harness.left[511 - 128], 0.5f, 1e-3f);
    EXPECT_NEAR(harness.left[511], 0.0f, 1e-6f);     // faded out
    harness.clear();
    harness.render(512);
    EXPECT_EQ(SignalProbe::peak(harness.left), 0.0);
    EXPECT_FLOAT_EQ(resampler->currentRate(), 0.0f);

    harness.clear();
    resampler->setSpeed(1.0f);
    harness.renderCycles(2, 512);
    EXPECT_NEAR(harness.left[0], 0.0f, 1e-6f);        // fades in
    EXPECT_LT(harness.left[32], 0.25f);
    EXPECT_NEAR(harness.left[700], 0.5f, 1e-3f);
}

TEST_F(DJTResamplerTest, APullBeyondThePullBufferIsSplitNotSilenced)
{
    loadSine(20.0, 6 * 44100);
    harness.player->setPlaying(true);
    resampler->setSpeed(20.0f);   // 512 frames need more than 10,000 input frames
    harness.renderCycles(3, 512);
    const double moved = harness.position();
    EXPECT_NEAR(moved, (3 * 512 - 1) * 20.0 + 1 + kLookahead, 1.0);
    // The last cycle is a 400 Hz tone all through.
    const std::vector<float> last(harness.left.end() - 512, harness.left.end());
    const std::vector<float> firstHalf(last.begin(), last.begin() + 256);
    const std::vector<float> secondHalf(last.begin() + 256, last.end());
    EXPECT_GT(SignalProbe::peak(firstHalf), 0.4);
    EXPECT_GT(SignalProbe::peak(secondHalf), 0.4);
}

struct SliceCase {
    bool scratching;
    std::uint32_t frames;
    int questions;
};

class DJTResamplerSliceTest : public DJTResamplerTest, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(DJTResamplerSliceTest, WhileScratchingTheRateIsAskedEvery128Frames)
{
    const SliceCase c = GetParam();
    loadSine();
    auto source = platform::make<FakeRateSource>();
    resampler->setRateDelegate(source);
    source->scratching = c.scratching;
    harness.player->setPlaying(true);
    harness.render(c.frames);
    EXPECT_EQ(source->calls, c.questions);
    EXPECT_EQ(source->lastFrames, c.questions > 1 ? 128u : c.frames);
    resampler->setRateDelegate(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, DJTResamplerSliceTest,
                         ::testing::Values(SliceCase{true, 512, 4}, SliceCase{false, 512, 1}, SliceCase{true, 500, 1},
                                           SliceCase{true, 128, 1}));

TEST_F(DJTResamplerTest, TheRateSourceGetsTheDecksRateAndThePositionAtTheCycleStart)
{
    loadSine();
    auto source = platform::make<FakeRateSource>();
    resampler->setRateDelegate(source);
    EXPECT_EQ(resampler->rateDelegate(), source);
    source->fixedRate = 0.5f;
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    const float positionBefore = harness.player->currentTimeInSeconds();
    harness.render(512);
    EXPECT_FLOAT_EQ(source->lastTime, positionBefore);
    EXPECT_FLOAT_EQ(resampler->currentTimeInSeconds(), positionBefore);
    EXPECT_FLOAT_EQ(resampler->currentRate(), 0.5f);
    resampler->setRateDelegate(nullptr);
}

TEST_F(DJTResamplerTest, RenderingAtChangingRatesAllocatesNothing)
{
    loadSine();
    harness.player->setPlaying(true);
    harness.renderCycles(4, 512);
    std::vector<float> left(512);
    std::vector<float> right(512);
    platform::AudioBuffers io;
    io.setCount(2);
    io[0] = {1, 512 * sizeof(float), left.data()};
    io[1] = {1, 512 * sizeof(float), right.data()};
    const platform::rt::AudioThreadScope audioThread;
    const qbtest::AllocationCounter allocations;
    for (float rate : {1.0f, 1.5f, -1.0f, 0.0f, 3.0f, 0.01f}) {
        resampler->setSpeed(rate);
        std::uint32_t flags = 0;
        resampler->processBuffer(io, 512, &flags, {}, nullptr);
    }
    EXPECT_EQ(allocations.count(), 0u);
}

}  // namespace
