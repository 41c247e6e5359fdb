/*
 * Checks how one deck is synced to another: first the tempo is matched at once, then a delayed
 * step aligns the bars, and then the beat synchronizer takes over. The tests load songs with a
 * given tempo into two decks, set the play positions by hand and let the driver run for 110 ms
 * where the delayed step matters. The results are read from the decks themselves: speed, position
 * offset, play state and sync mode.
 */
#include "Classes/decks/sync/DJSyncController.h"

#include "Classes/decks/sync/QBBeatSynchronizer.h"
#include "Classes/model/SyncTestDecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using namespace std::chrono_literals;

class DJSyncControllerTest : public ::testing::Test, public qbtest::SyncTestDecks {
protected:
    // Ends sync mode while the controller and the decks still exist; members and base classes are
    // destroyed after this body.
    ~DJSyncControllerTest() override { controller->beatSynchronizer().cancelSyncMode(); }
    platform::Ref<DJSyncController> controller = platform::make<DJSyncController>(*model);
};

// One row: the tempi of both songs and the master's speed, and whether they can be matched. For a
// pair that cannot, `matchedSpeed` is not used.
struct TempoCase {
    const char* label;
    double masterBpm;
    float masterSpeed;
    double slaveBpm;
    bool compatible;
    float matchedSpeed;   // the slave's speed after the match (when compatible)
};

class DJSyncControllerTempoTest : public DJSyncControllerTest, public ::testing::WithParamInterface<TempoCase> {};

TEST_P(DJSyncControllerTempoTest, FoldsTheRatioByOctaves)
{
    const TempoCase& c = GetParam();
    load(1, c.masterBpm);
    load(2, c.slaveBpm);
    deck(1).setMasterSpeedAdjustingBoundsIfNeeded(c.masterSpeed);
    EXPECT_EQ(controller->canSyncSlave(deck(2), &deck(1)), c.compatible);
    // The slave stands first in the request and the master second. For an incompatible pair the
    // request has to leave the slave at speed 1.
    controller->syncSlaveToMaster({platform::Ref<Turntable>(&deck(2)), platform::Ref<Turntable>(&deck(1)), false});
    EXPECT_NEAR(deck(2).masterSpeed(), c.compatible ? c.matchedSpeed : 1.0f, 1e-4f);
}

// The slave's speed is the master's tempo times its speed, divided by the slave's tempo, then
// halved or doubled into range: 174 ÷ 120 = 1.45 gives 0.725, 180 ÷ 100 = 1.8 gives 0.9, and 60 ÷
// 128 = 0.46875 gives 0.9375. The folding has a limit: 400 ÷ 50 = 8 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DJSyncControllerTempoTest,
    ::testing::Values(TempoCase{"halfTempoPlaysAtItsOwn", 128, 1.0f, 64, true, 1.0f},
                      TempoCase{"foldedDown", 174, 1.0f, 120, true, 0.725f},
                      TempoCase{"closeTempi", 128, 1.0f, 124, true, 128.0f / 124.0f},
                      TempoCase{"ratioBeyondTheRangePassesHalved", 180, 1.0f, 100, true, 0.9f},
                      TempoCase{"masterSpeedCounts", 120, 1.1f, 120, true, 1.1f},
                      TempoCase{"doubleTempoFoldsDown", 60, 1.0f, 128, true, 0.9375f},
                      TempoCase{"outOfEveryRange", 400, 1.0f, 50, false, 1.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DJSyncControllerTest, NothingHappensWithoutALoadedSongOrTempo)
{
    load(1, 128);
    EXPECT_FALSE(controller->canSyncSlave(deck(2), &deck(1)));
    EXPECT_FALSE(controller->canSyncSlave(deck(2), nullptr));
    // Now a song is loaded, but its beat grid data is replaced by nothing, so there is no tempo to
    // match.
    load(2, 0.1);
    deck(2).song()->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo({});
    EXPECT_FALSE(controller->canSyncSlave(deck(2), &deck(1)));
}

TEST_F(DJSyncControllerTest, ARequestMatchesTheTempoThenAlignsThenHandsOverToTheSynchronizer)
{
    load(1, 128);
    load(2, 124, 0.2);
    play(1);
    play(2);
    positions->position[1] = 10.0f;   // 10 s: 0.625 s past the downbeat at 9.375 s
    positions->position[2] = 20.0f;
    controller->sync(deck(2));
    EXPECT_NEAR(deck(2).masterSpeed(), 128.0f / 124.0f, 1e-5f);
    EXPECT_TRUE(controller->hasPendingBeatGridStep());
    EXPECT_FALSE(deck(2).syncMode());
    // Until now just the speed has changed. The pending step needs this time to run; after it,
    // both decks are in sync mode.
    driver.runFor(110ms);
    EXPECT_FALSE(controller->hasPendingBeatGridStep());
    EXPECT_TRUE(deck(1).syncMode());
    EXPECT_TRUE(deck(2).syncMode());
    EXPECT_TRUE(deck(2).temporaryMasterSpeedMode());
    // The slave lands as far after its nearest downbeat as the master is after its own.
    const double beat2 = 60.0 / 124.0;
    const double nearestDownBeat2 = 0.2 + std::round((20.0 - 0.2) / (4 * beat2)) * 4 * beat2;
    // The master's 0.625 s is scaled by the slave's speed, as a faster deck covers more of its
    // song in the same time. In numbers: the nearest downbeat is at about 19.555 s, plus 0.645 s
    // gives 20.2 s, so the offset is 0.2 s.
    const double expected = nearestDownBeat2 + (10.0 - 9.375) * (128.0 / 124.0) - 20.0;
    EXPECT_NEAR(deck(2).positionOffset(), expected, 1e-4);
}

TEST_F(DJSyncControllerTest, TheSameTrackCopiesSpeedPlayStateAndPosition)
{
    // The same identifier on both decks takes a different path: no bars are aligned, and the slave
    // takes the master's position, 42.5 − 3.25 = 39.25 s further on. It was stopped and starts
    // because the master plays.
    load(1, 128, 0.0, "same");
    load(2, 128, 0.0, "same");
    deck(1).setMasterSpeedAdjustingBoundsIfNeeded(1.05f);
    play(1);
    positions->position[1] = 42.5f;
    positions->position[2] = 3.25f;
    controller->sync(deck(2));
    EXPECT_FLOAT_EQ(deck(2).masterSpeed(), 1.05f);
    driver.runFor(110ms);
    EXPECT_TRUE(deck(2).isPlaying());
    EXPECT_FLOAT_EQ(deck(2).positionOffset(), 39.25f);
}

TEST_F(DJSyncControllerTest, ALoopingSlaveIsPulledBackInsideItsLoopByWholeBars)
{
    load(1, 120);
    load(2, 120);
    // A 2-bar loop from 8 s to 12 s; the aligned position would fall 1.5 bars past its end.
    deck(2).song()->setLoopRegion({{"loopStart", platform::Value(8.0)}, {"loopEnd", platform::Value(12.0)}});
    deck(2).setLooping(true);
    ASSERT_TRUE(deck(2).looping());
    positions->position[1] = 19.0f;   // 1 s past the downbeat at 18 (bars of 2 s)
    positions->position[2] = 13.9f;   // nearest downbeat 14: target 15, 3 s past the loop end
    // Calls the alignment directly, so neither a tempo match nor the delay comes before it. The
    // slave ends at 11 s, inside the loop and still 1 s past a downbeat, which is why whole bars
    // are taken off.
    controller->syncBeatGridOfTable(deck(2), deck(1));
    // 15 − 13.9 = 1.1, pulled back by ceil((15 − 12) ÷ 2) = 2 bars of 2 s.
    EXPECT_NEAR(deck(2).positionOffset(), 1.1 - 4.0, 1e-4);
}

TEST_F(DJSyncControllerTest, BeatsThatCannotBeSyncedLeaveOnlyTheTempoMatched)
{
    load(1, 128);
    load(2, 124);
    play(1);   // the slave does not play: no alignment, no phase sync
    controller->syncSlaveToMaster({platform::Ref<Turntable>(&deck(2)), platform::Ref<Turntable>(&deck(1)), false});
    EXPECT_FALSE(deck(2).isPlaying());   // its speed changed, so the request does not start it
    // Waits as long as the other tests do, so that a delayed step, had one been planned, would
    // have run by now.
    driver.runFor(110ms);
    EXPECT_FALSE(deck(2).syncMode());
}

TEST_F(DJSyncControllerTest, SyncAllStartsTheMasterAndTheOtherDeck)
{
    load(1, 128);
    load(2, 124);
    // Neither deck plays yet, so the call has to start both before they can be synced. The second
    // call below ends sync mode on both.
    controller->syncToggleAll();
    EXPECT_TRUE(deck(1).isPlaying());
    EXPECT_TRUE(deck(2).isPlaying());
    driver.runFor(110ms);
    EXPECT_TRUE(deck(2).syncMode());
    EXPECT_TRUE(model->isInSyncMode());
    controller->syncToggleAll();
    EXPECT_FALSE(deck(1).syncMode());
    EXPECT_FALSE(deck(2).syncMode());
}

TEST_F(DJSyncControllerTest, KeepsTheCanSyncFlagsCurrent)
{
    // No call goes to the controller in this test: the flags have to follow the loading by
    // themselves. A single loaded deck has no partner, and when the song of deck 2 fails, deck 1
    // loses its flag as well.
    load(1, 128);
    EXPECT_FALSE(deck(1).canSync());
    load(2, 126);
    EXPECT_TRUE(deck(1).canSync());
    EXPECT_TRUE(deck(2).canSync());
    deck(2).song()->setLoadingSuccess(false);
    EXPECT_FALSE(deck(1).canSync());
}

TEST_F(DJSyncControllerTest, SlavesFollowTheMastersNewTempo)
{
    load(1, 128);
    load(2, 124);
    play(1);
    play(2);
    controller->sync(deck(2));
    driver.runFor(110ms);
    ASSERT_TRUE(deck(2).syncMode());
    deck(1).setMasterSpeedAdjustingBoundsIfNeeded(1.04f);
    // The slave's speed comes from the master's current tempo, 128 × 1.04 = 133.12, divided by
    // 124, which is about 1.0735.
    controller->syncTempoOfSlavesToMasterTurntable(deck(1));
    EXPECT_NEAR(deck(2).masterSpeed(), 128.0f * 1.04f / 124.0f, 1e-5f);
}

}  // namespace
