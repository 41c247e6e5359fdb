/*
 * Checks a unit that changes tempo and pitch, first through its setters alone and then inside a
 * player chain rendered by hand. In the chain tests a reset starts a run on the unit's worker
 * thread, which makes frames ready ahead of time, and each render call takes some of them. Because
 * the worker runs concurrently, the tests wait for enough frames before they judge sound or
 * position.
 */
#include "Classes/audio/QBTimePitchDirect.h"

#include "DeckChainHarness.h"

#include <gtest/gtest.h>

#include "Support/AudioFixtureFiles.h"
#include "Support/SignalProbe.h"

#include <chrono>
#include <thread>

namespace {

using qbtest::SignalProbe;

platform::Ref<QBTimePitchDirect> makeUnit()
{
    return platform::make<QBTimePitchDirect>(platform::StreamFormat::render(2), 4096);
}

struct RateRequestCase {
    float from;
    float request;
    float requested;   // what the unit holds afterwards
};

class QBTimePitchDirectRateTest : public ::testing::TestWithParam<RateRequestCase> {};

TEST_P(QBTimePitchDirectRateTest, TakesOnlyRatesFromAQuarterToOneAndThreeQuarters)
{
    auto unit = makeUnit();
    unit->setRate(GetParam().from);
    unit->setRate(GetParam().request);
    EXPECT_FLOAT_EQ(unit->requestedRate(), GetParam().requested);
}

// Both bounds are accepted, and a rate outside them is ignored, not clamped: 1.8 after 1.0 leaves
// 1.0, and 0.24 after 0.5 leaves 0.5.
INSTANTIATE_TEST_SUITE_P(Table, QBTimePitchDirectRateTest,
                         ::testing::Values(RateRequestCase{1.0f, 1.8f, 1.0f}, RateRequestCase{1.0f, 1.75f, 1.75f},
                                           RateRequestCase{1.0f, 0.25f, 0.25f}, RateRequestCase{0.5f, 0.24f, 0.5f}));

TEST(QBTimePitchDirectTest, TheAppliedRateMovesByAtMostFourTenthsPerUpdate)
{
    auto unit = makeUnit();   // its worker idles until the first reset
    unit->setRate(1.6f);
    // Unforced updates approach the request in steps of at most 0.4: 1.0 goes to 1.4, then the
    // remaining 0.2 gives 1.6. The later request for 0.5 moves down from 1.6 to 1.2.
    unit->updateRateForcingSettingOfRate(false);
    EXPECT_FLOAT_EQ(unit->appliedRate(), 1.4f);
    unit->updateRateForcingSettingOfRate(false);
    EXPECT_FLOAT_EQ(unit->appliedRate(), 1.6f);
    unit->setRate(0.5f);
    unit->updateRateForcingSettingOfRate(false);
    EXPECT_FLOAT_EQ(unit->appliedRate(), 1.2f);
}

TEST(QBTimePitchDirectTest, TheKeyShiftIsKeptAsideWhileItIsOff)
{
    auto unit = makeUnit();
    unit->setPitchSemitones(12.0f);
    // Twelve semitones are an octave, a ratio of 2. While the shift is off the ratio is only
    // cached and the requested pitch stays at 1.0, so enabling it later needs no new
    // setPitchSemitones call.
    EXPECT_FLOAT_EQ(unit->cachedPitch(), 2.0f);
    EXPECT_FLOAT_EQ(unit->requestedPitch(), 1.0f);
    EXPECT_FALSE(unit->pitchActiveAndChanged());
    unit->setEnablePitch(true);
    EXPECT_FLOAT_EQ(unit->requestedPitch(), 2.0f);
    EXPECT_TRUE(unit->pitchActiveAndChanged());
    unit->updateRateForcingSettingOfRate(false);
    EXPECT_FLOAT_EQ(unit->appliedPitch(), 2.0f);
    unit->setEnablePitch(false);
    EXPECT_FLOAT_EQ(unit->requestedPitch(), 1.0f);
    EXPECT_FLOAT_EQ(unit->cachedPitch(), 2.0f);
}

// The unit alone in a player's chain, pulled by hand as the resampler would.
class QBTimePitchDirectChainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<float> tone = SignalProbe::sine(440.0, 4 * 44100, 0.5f);
        unit->setFilePlayer(harness.player.get());
        harness.setChain({unit});
        ASSERT_TRUE(harness.load(files.writeWav("unit.wav", {tone, tone})));
        harness.player->setPlaying(true);
    }
    // Polls until the condition holds. The two-second deadline makes a stuck worker fail the test
    // instead of hanging it, and a condition that already holds succeeds without a sleep.
    bool waitUntil(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    qbtest::AudioFixtureFiles files;
    qbtest::DeckChainHarness harness;
    platform::Ref<QBTimePitchDirect> unit = makeUnit();
};

TEST_F(QBTimePitchDirectChainTest, TheHeardPositionIsTheResetPositionUntilTheRunPlays)
{
    unit->setRate(1.25f);
    unit->resetToFilePositionInvalidatingRenderBufferInmediatly(0.0f, true);
    EXPECT_FLOAT_EQ(unit->currentAudioTime2(), 0.0f);
    harness.render(512);   // the worker has had no time: silence, and the position stands
    EXPECT_FLOAT_EQ(unit->currentAudioTime2(), 0.0f);
    ASSERT_TRUE(waitUntil([&] { return unit->framesReadyToPlay() >= 512; }));
    harness.clear();
    harness.render(512);
    EXPECT_GT(SignalProbe::peak(harness.left), 0.3);
    // At rate 1.25, 512 rendered frames use up 640 frames of the file, which is about 0.0145
    // seconds at 44100 Hz.
    EXPECT_NEAR(unit->currentAudioTime2(), 512 * 1.25 / 44100.0, 0.003);
}

TEST_F(QBTimePitchDirectChainTest, AfterAStopTheRingRunsOutIntoCountedSilenceAndTheWorkerLetsGo)
{
    unit->resetToFilePositionInvalidatingRenderBufferInmediatly(0.0f, true);
    ASSERT_TRUE(waitUntil([&] { return unit->framesReadyToPlay() >= 512; }));
    unit->stopWorking();
    // The worker must be seen idle before the position is read, or it could still pull the player
    // and move the position that is compared below.
    ASSERT_TRUE(waitUntil([&] { return !unit->isThreadWorking(); }));
    const float position = harness.player->currentTimeInSeconds();
    // 64 blocks are 32768 frames, meant to outlast whatever was still waiting in the ring.
    for (int i = 0; i < 64; ++i) harness.render(512);
    EXPECT_GT(unit->underrunFrames(), 0u);
    // Only the last block is judged, since the earlier ones may still carry sound left in the
    // ring.
    EXPECT_EQ(SignalProbe::peak(std::vector<float>(harness.left.end() - 512, harness.left.end())), 0.0);
    EXPECT_FLOAT_EQ(harness.player->currentTimeInSeconds(), position);   // nobody pulls the player now
}

TEST_F(QBTimePitchDirectChainTest, ANewSampleRateGetsANewStretcherAndPlaybackGoesOn)
{
    unit->resetToFilePositionInvalidatingRenderBufferInmediatly(0.0f, true);
    ASSERT_TRUE(waitUntil([&] { return unit->framesReadyToPlay() >= 512; }));
    harness.render(512);
    platform::StreamFormat format = platform::StreamFormat::render(2);
    format.sampleRate = 48000.0;
    unit->setRenderFormat(format);
    // The worker starts a new run on the new stretcher; the old one dies on the worker.
    for (int i = 0; i < 20; ++i) {
        // Waiting before each block keeps a slow worker from causing silence. Twenty blocks are
        // 10240 frames, so the last one, judged below, lies well after the format change.
        ASSERT_TRUE(waitUntil([&] { return unit->framesReadyToPlay() >= 512; }));
        harness.render(512);
    }
    EXPECT_GT(SignalProbe::peak(std::vector<float>(harness.left.end() - 512, harness.left.end())), 0.3);
}

}  // namespace
