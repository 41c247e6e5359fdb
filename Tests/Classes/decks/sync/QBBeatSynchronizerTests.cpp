/*
 * Checks how a slave deck is kept in beat with a master, on test decks whose play positions are
 * written by hand. The shared fixture loads both beat grids, starts both decks, puts them on the
 * beat at 10 s and only then starts the sync. Some tests then call single steps of the
 * synchronizer, so no time has to pass; others change a deck and look at how the synchronizer
 * reacted. The last one runs the clock and feeds the decks' speeds back into their positions,
 * which closes the control loop.
 */
#include "Classes/decks/sync/QBBeatSynchronizer.h"

#include "Classes/model/SyncTestDecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace std::chrono_literals;

class QBBeatSynchronizerTest : public ::testing::Test, public qbtest::SyncTestDecks {
protected:
    // Ends the sync while the decks still exist: this body runs before the synchronizer member and
    // the SyncTestDecks base are destroyed.
    ~QBBeatSynchronizerTest() override { synchronizer->cancelSyncMode(); }
    /// Both decks at 120 BPM playing, deck 2 synced to deck 1.
    void syncTwoDecks(double slaveBpm = 120.0)
    {
        load(1, 120.0);
        load(2, slaveBpm);
        play(1);
        play(2);
        // The positions have to be set before the start, which works out the first fire date from
        // them. At 120 BPM beats lie 0.5 s apart, so both decks stand exactly on one.
        positions->position[1] = 10.0f;
        positions->position[2] = 10.0f;
        synchronizer->startSynchronizingSlave(deck(2), deck(1));
    }

    platform::Ref<QBBeatSynchronizer> synchronizer = platform::make<QBBeatSynchronizer>(*model);
};

struct SnapCase {
    float given;
    float snapped;
};

class QBBeatSynchronizerSnapTest : public QBBeatSynchronizerTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(QBBeatSynchronizerSnapTest, SnapsTheIntervalToAPowerOfTwo)
{
    synchronizer->setBeatIntervalToSync(GetParam().given);
    EXPECT_FLOAT_EQ(synchronizer->beatIntervalToSync(), GetParam().snapped);
}

// Results stay within 0.5 to 16. A value halfway between two powers goes to the lower one: 3 gives
// 2, while 3.1 already gives 4. NaN falls back to 1.
INSTANTIATE_TEST_SUITE_P(Table, QBBeatSynchronizerSnapTest,
                         ::testing::Values(SnapCase{0.1f, 0.5f}, SnapCase{0.4f, 0.5f}, SnapCase{0.75f, 0.5f},
                                           SnapCase{0.8f, 1.0f}, SnapCase{3.0f, 2.0f}, SnapCase{3.1f, 4.0f},
                                           SnapCase{12.0f, 8.0f}, SnapCase{15.0f, 16.0f}, SnapCase{40.0f, 16.0f},
                                           SnapCase{std::numeric_limits<float>::quiet_NaN(), 1.0f}));

TEST_F(QBBeatSynchronizerTest, StartingJoinsBothDecksAndFiresOnTheMastersBeats)
{
    syncTwoDecks();
    EXPECT_TRUE(synchronizer->isActive());
    EXPECT_TRUE(deck(1).syncMode());
    EXPECT_TRUE(deck(2).syncMode());
    EXPECT_TRUE(deck(2).temporaryMasterSpeedMode());
    EXPECT_FALSE(deck(1).temporaryMasterSpeedMode());
    EXPECT_EQ(synchronizer->masterTurntable().get(), &deck(1));
    // Two beats of 0.5 s from the beat at 10 s.
    EXPECT_DOUBLE_EQ(synchronizer->timeUntilNextFireDate(), 1.0);
}

TEST_F(QBBeatSynchronizerTest, ASteadyGridKeepsTheTwoBeatInterval)
{
    syncTwoDecks();
    positions->position[1] = 11.0f;
    positions->position[2] = 11.0f;
    // Runs one timer cycle by hand. Both decks have moved on by two beats and are still level.
    synchronizer->onSyncBeatGridAfterDelay();
    EXPECT_FLOAT_EQ(synchronizer->beatIntervalToSync(), 2.0f);
}

struct RegularityCase {
    const char* label;
    double wobble;    // seconds every other beat is moved by
    float interval;
};

class QBBeatSynchronizerRegularityTest : public QBBeatSynchronizerTest,
                                         public ::testing::WithParamInterface<RegularityCase> {};

TEST_P(QBBeatSynchronizerRegularityTest, IrregularGridsAreCorrectedLessOften)
{
    load(1, 120.0);
    std::vector<double> beats = qbtest::evenBeats(0.0, 0.5, 100);
    // Moving each odd beat makes the gaps alternate between 0.5 + w and 0.5 − w. For w = 0.0095
    // the squared changes are 0.00139 and 0.00150, mean 0.00145, which gives 4 beats; for w = 0.02
    // the mean is about 0.0064, which gives 8.
    for (std::size_t i = 1; i < beats.size(); i += 2) beats[i] += GetParam().wobble;
    positions->position[1] = 10.0f;
    EXPECT_FLOAT_EQ(synchronizer->beatIntervalSyncForTurntable(deck(1), beats), GetParam().interval);
}

// The mean squared relative change of neighbouring gaps: (2w ÷ (0.5 ± w))².
INSTANTIATE_TEST_SUITE_P(Table, QBBeatSynchronizerRegularityTest,
                         ::testing::Values(RegularityCase{"steady", 0.0, 2.0f}, RegularityCase{"slightly", 0.0095, 4.0f},
                                           RegularityCase{"irregular", 0.02, 8.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

struct CorrectionCase {
    const char* label;
    float interval;      // beats: the target beat lies this far ahead of the master
    float slaveOffset;   // seconds the slave is ahead of (positive) or behind the master
    float expected;      // the slave's temporary speed
};

class QBBeatSynchronizerCorrectionTest : public QBBeatSynchronizerTest,
                                         public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(QBBeatSynchronizerCorrectionTest, ClosesThePhaseErrorByTheTargetBeat)
{
    syncTwoDecks();
    synchronizer->setBeatIntervalToSync(GetParam().interval);
    // The master on a beat, its target one or two beats (0.5 s or 1 s) on.
    positions->position[1] = 10.0f;
    positions->position[2] = 10.0f + GetParam().slaveOffset;
    synchronizer->adjustTemporarySpeedOfSlave(deck(2), deck(1));
    EXPECT_NEAR(deck(2).temporaryMasterSpeed(), GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, QBBeatSynchronizerCorrectionTest,
                         ::testing::Values(CorrectionCase{"late", 2.0f, -0.03f, 1.03f},
                                           CorrectionCase{"early", 2.0f, 0.02f, 0.98f},
                                           CorrectionCase{"lateWithAnEarlierTarget", 1.0f, -0.03f, 1.06f},
                                           CorrectionCase{"insideTheDeadZone", 2.0f, -0.0005f, 1.0f},
                                           CorrectionCase{"clampedUp", 1.0f, -0.2f, 1.3f},
                                           CorrectionCase{"clampedDown", 1.0f, 0.2f, 0.7f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(QBBeatSynchronizerTest, AMasterTwiceAsFastGivesTheSlaveAMarkerOnEveryMasterBeat)
{
    load(1, 140.0);
    load(2, 70.0);
    play(1);
    play(2);
    synchronizer->startSynchronizingSlave(deck(2), deck(1));
    EXPECT_EQ(synchronizer->beatSyncModeOfSlave(deck(2)), QBBeatSynchronizer::BeatSyncMode::masterTwiceAsFast);
    const auto beats = synchronizer->createSyncMarkerArrayForTable(deck(2), false);
    const auto doubled = synchronizer->createSyncMarkerArrayForTable(deck(2), true);
    // One midpoint goes into each gap, and n beats have n − 1 gaps: 3 beats would give 5 markers.
    // The slave's gap of 60 ÷ 70 = 0.857 s is halved to the master's 0.429 s.
    EXPECT_EQ(doubled.size(), beats.size() * 2 - 1);
    EXPECT_DOUBLE_EQ(doubled[1], (beats[0] + beats[1]) / 2.0);
    EXPECT_EQ(synchronizer->beatSyncModeOfSlave(deck(1)), QBBeatSynchronizer::BeatSyncMode::equal);
}

TEST_F(QBBeatSynchronizerTest, StoppingTheMasterEndsSyncForBoth)
{
    syncTwoDecks();
    // Leaves a correction in force when the master stops. The synchronizer isn't called here; it
    // has to learn of the stop from the deck.
    deck(2).setTemporaryMasterSpeed(1.1f);
    deck(1).setIsPlaying(false);
    EXPECT_FALSE(deck(1).syncMode());
    EXPECT_FALSE(deck(2).syncMode());
    EXPECT_FALSE(deck(2).temporaryMasterSpeedMode());
    EXPECT_FALSE(synchronizer->isActive());
    EXPECT_EQ(synchronizer->masterTurntable(), nullptr);
}

TEST_F(QBBeatSynchronizerTest, TakingTheSlaveInHandEndsItsSync)
{
    syncTwoDecks();
    deck(2).setIsHandOnTurntable(true);
    EXPECT_FALSE(deck(2).syncMode());
    EXPECT_FALSE(deck(1).syncMode());
}

TEST_F(QBBeatSynchronizerTest, AMasterPastItsLastBeatEndsSyncInsteadOfFiringAtZero)
{
    syncTwoDecks();
    positions->position[1] = 299.9f;   // no beat after the master's position
    synchronizer->onSyncBeatGridAfterDelay();
    EXPECT_FALSE(deck(1).syncMode());
    EXPECT_FALSE(synchronizer->isActive());
}

TEST_F(QBBeatSynchronizerTest, AShortLoopPausesTheDeckAndLeavingItResumesWithTheIntervalLocked)
{
    syncTwoDecks();
    synchronizer->changeSyncLengthWhenLoopingForTurntable(deck(2), true, 0.25f);
    EXPECT_FALSE(deck(2).temporaryMasterSpeedMode());
    // Leaving the loop locks the interval for two timer cycles, and each
    // onSyncBeatGridAfterDelay() below uses up one.
    synchronizer->changeSyncLengthWhenLoopingForTurntable(deck(2), false, 0.25f);
    EXPECT_TRUE(deck(2).temporaryMasterSpeedMode());
    EXPECT_FLOAT_EQ(synchronizer->beatIntervalToSync(), 2.0f);
    EXPECT_EQ(synchronizer->lockSyncLengthNrOfTimerCycles(), 2);
    synchronizer->onSyncBeatGridAfterDelay();
    synchronizer->onSyncBeatGridAfterDelay();
    EXPECT_EQ(synchronizer->lockSyncLengthNrOfTimerCycles(), 0);
}

TEST_F(QBBeatSynchronizerTest, TheTimerKeepsTheSlaveInPhaseAtAudioTime)
{
    syncTwoDecks(120.0);
    // The slave starts 40 ms late; move both decks with the clock at their own speeds.
    positions->position[2] = 9.96f;
    double t1 = 10.0;
    double t2 = 9.96;
    for (int step = 0; step < 800; ++step) {   // 8 s in 10 ms steps
        driver.runFor(10ms);
        // The speeds are read after the timer could run, so a correction counts from this step on.
        // Sync started with level decks, so the first correction waits for the timer, about 1 s
        // in; making up 40 ms over two beats then takes a speed near 1.04.
        t1 += 0.01 * deck(1).temporarySpeed();
        t2 += 0.01 * deck(2).temporarySpeed();
        positions->position[1] = static_cast<float>(t1);
        positions->position[2] = static_cast<float>(t2);
    }
    EXPECT_NEAR(t2, t1, 0.002);
    EXPECT_TRUE(deck(2).syncMode());
}

}  // namespace
