/*
 * Drives the tempo tapper of one deck under a manual clock and checks the BPM and beat time it
 * hands to the deck's song. A tap is made by running the main run loop for the interval and then
 * moving the song position by the same amount, so clock time and position stay in step. The tempo
 * comes from the intervals, so the first tap of a sequence yields none.
 */
#include "Classes/decks/TurntableBPMTapper.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestTrack.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TapCase {
    const char* label;
    std::vector<double> intervals;   // seconds between consecutive taps
    // Deck speed during the taps. The song receives the tapped BPM divided by it, so 120 tapped at
    // 1.2 gives the song 100.
    float tempo;
    float expectedBpm;               // of the taps
    float expectedManualBpm;         // given to the song
};

class TurntableBPMTapperTest : public ::testing::Test {
protected:
    TurntableBPMTapperTest()
    {
        auto track = platform::make<qbtest::DeckTestTrack>();
        deck->setSongTrack(track);
        deck->song()->setDuration(300.0f);
        deck->song()->setLoadingSuccess(true);
    }
    // Time has to pass before the tap, since the tapper measures the interval on the run loop's
    // clock while the position argument supplies the beat time.
    void tapAfter(double seconds)
    {
        driver.runFor(platform::secondsToDuration(seconds));
        position += static_cast<float>(seconds);
        tapper->setTap(position);
    }

    // Declared first, so the manual clock is in place before the deck and its tapper are built and
    // is still there when they are destroyed.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<Turntable> deck = Turntable::turntableWithNumber(1);
    platform::Ref<TurntableBPMTapper> tapper = deck->turntableBPMTapper();
    float position = 10.0f;
};

class TurntableBPMTapperTableTest : public TurntableBPMTapperTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TurntableBPMTapperTableTest, DerivesTheTempoFromTheIntervals)
{
    const TapCase& c = GetParam();
    // The upper bound is raised first so that 1.2 lies inside the slider's range when it is set.
    deck->effect("tempo")->setMaxValue(1.5f);
    deck->effect("tempo")->setCurrentValue(c.tempo);
    tapper->setTap(position);
    for (const double interval : c.intervals) tapAfter(interval);
    EXPECT_NEAR(tapper->currentBPM(), c.expectedBpm, 0.01f);
    EXPECT_NEAR(deck->song()->manualBpm(), c.expectedManualBpm, 0.01f);
    EXPECT_EQ(tapper->tapCount(), static_cast<std::int32_t>(c.intervals.size() + 1));
    EXPECT_TRUE(tapper->canApplyTaps());
}

// A rate is 60 / interval. Intervals 0.5, 0.4 and 0.6 give 120, 150 and 100; without the extremes
// 120 is left. Two rates are too few to trim, so 120 and 240 give sqrt(120 * 240) = 169.7056.
INSTANTIATE_TEST_SUITE_P(
    Table, TurntableBPMTapperTableTest,
    ::testing::Values(TapCase{"steady", {0.5, 0.5, 0.5}, 1.0f, 120.0f, 120.0f},
                      TapCase{"dropsLargestAndSmallest", {0.5, 0.4, 0.6}, 1.0f, 120.0f, 120.0f},
                      TapCase{"twoRatesGeometricMean", {0.5, 0.25}, 1.0f, 169.7056f, 169.7056f},
                      TapCase{"fasterDeck", {0.5, 0.5, 0.5}, 1.2f, 120.0f, 100.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(TurntableBPMTapperTest, LongPauseEndsTheSequenceAndDiscardsTheTap)
{
    tapper->setTap(position);
    tapAfter(0.5);
    tapAfter(0.5);
    ASSERT_GT(deck->song()->manualBpm(), 0.0f);
    // The late tap wipes the sequence and is not counted itself: the count becomes 0 rather than
    // 1, and the song loses its tapped BPM.
    tapAfter(3.0);
    EXPECT_EQ(tapper->tapCount(), 0);
    EXPECT_FLOAT_EQ(deck->song()->manualBpm(), 0.0f);
    EXPECT_FALSE(tapper->canApplyTaps());
    EXPECT_DOUBLE_EQ(tapper->lastTime(), 0.0);
    tapAfter(0.2);   // a new sequence starts here
    EXPECT_EQ(tapper->tapCount(), 1);
    EXPECT_FALSE(tapper->canApplyTaps());
}

TEST_F(TurntableBPMTapperTest, TwoTapsAtTheSameInstantCountOnce)
{
    tapper->setTap(position);
    // The clock has not moved since the first tap, so the interval is zero and 60 / 0 has no
    // usable rate.
    tapper->setTap(position);
    EXPECT_EQ(tapper->tapCount(), 1);
}

TEST_F(TurntableBPMTapperTest, KeepsOnlyTheNewestTwentyRates)
{
    // Two fast intervals first, then nineteen at 120 BPM: with all 21 rates one fast rate
    // would survive the trimming of the extremes; with the newest 20 only 120 BPM is left.
    tapper->setTap(position);
    tapAfter(0.25);
    tapAfter(0.25);
    for (int i = 0; i < 18; ++i) tapAfter(0.5);
    // Trimming removes one 240 and one 120, which leaves a 240 among seventeen 120s and keeps the
    // mean above 121.
    EXPECT_GT(tapper->currentBPM(), 121.0f);   // 20 rates: both fast ones are still there
    // The 21st rate pushes out the oldest 240; the other 240 is now the largest and is trimmed.
    tapAfter(0.5);
    EXPECT_NEAR(tapper->currentBPM(), 120.0f, 0.01f);
    EXPECT_EQ(tapper->tapCount(), 22);
}

TEST_F(TurntableBPMTapperTest, RepresentativeBeatNeedsAPlayingDeck)
{
    tapper->setTap(position);
    tapAfter(0.5);
    tapAfter(0.5);
    // -1 stands for no beat time. The taps so far gave a tempo, but the deck was standing still.
    EXPECT_FLOAT_EQ(deck->song()->manualBeatTime(), -1.0f);
    deck->setIsPlaying(true);
    tapAfter(0.6);
    tapAfter(0.5);
    // BPM from 2, 2, 1.667, 2 without the extremes: 120; the pair closest to 0.5 s is the first.
    EXPECT_FLOAT_EQ(deck->song()->manualBeatTime(), 10.0f);
}

TEST_F(TurntableBPMTapperTest, ResetTapsClearsTheSongsTappedValues)
{
    deck->setIsPlaying(true);
    tapper->setTap(position);
    tapAfter(0.5);
    tapAfter(0.5);
    deck->resetBPMTaps();
    EXPECT_FLOAT_EQ(deck->song()->manualBpm(), 0.0f);
    EXPECT_FLOAT_EQ(deck->song()->manualBeatTime(), -1.0f);
    EXPECT_EQ(tapper->tapCount(), 0);
    // With the rates gone the calculation falls back to 60 instead of dividing by nothing.
    EXPECT_FLOAT_EQ(tapper->calculatedCurrentBPM(), 60.0f);
}

TEST_F(TurntableBPMTapperTest, TapKeyIsATap)
{
    EXPECT_TRUE(tapper->valueForKey("tap").toBool());
    tapper->setValueForKey(platform::Value(12.0f), "tap");
    EXPECT_EQ(tapper->tapCount(), 1);
}

}  // namespace
