/*
 * Checks what follows a finished analysis: a deck's gain is moved according to its loudness, start
 * and end points are taken from onset energies, and a deck is picked for syncing. No analysis runs
 * here; the tests write results into a song's processor and then set its success key, to which the
 * controllers react. Each controller is created after its setting is switched on and before the
 * decks are loaded. Gain changes are animated, so simulated time must pass before the final value
 * is read. The last test covers copying one deck onto another, which also syncs them.
 */
#include "Classes/model/DJAutoGainController.h"
#include "Classes/model/DJAutoStartEndPointController.h"
#include "Classes/decks/sync/DJAutoSyncController.h"
#include "Classes/decks/sync/DJSyncController.h"
#include "Classes/decks/sync/QBBeatSynchronizer.h"
#include "Classes/model/QBTurntableCopy.h"
#include "SyncTestDecks.h"

#include "Classes/decks/SongProcessor.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/NotificationCenter.h"

#include "Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

namespace {

using namespace std::chrono_literals;
using platform::Ref;

// The deck model and the run loop driver come from SyncTestDecks, a base class, so they are
// constructed before the members below and outlive them.
class PostAnalysisTest : public ::testing::Test, public qbtest::SyncTestDecks {
protected:
    // Sync mode is cancelled in the destructor body, while the sync controller and the decks of
    // the base class still exist.
    ~PostAnalysisTest() override { sync->beatSynchronizer().cancelSyncMode(); }
    void measureLoudness(Turntable& deck, const platform::Value& loudness)
    {
        // The loudness goes in before the success key is set, because whoever reacts to that key
        // reads the result at once.
        deck.song()->processor(Song::kNewGainInfo)->setProcessedAnalyzeInfo({{"AutoTitleGain", loudness}});
        deck.song()->processor(Song::kNewGainInfo)->setValueForKey(platform::Value(true), SongProcessor::kProcessingSuccess);
    }
    float gain(Turntable& deck) { return deck.valueForKeyPath("effects.gain.currentValue").toFloat(); }

    qbtest::TemporaryFolder folder;
    // The settings file lies in the temporary folder, so folder has to be declared before
    // defaults. Nothing set here reaches the shared settings.
    Ref<platform::Defaults> defaults = platform::make<platform::Defaults>(folder.pathOf("settings.plist"));
    Ref<DJSyncController> sync = platform::make<DJSyncController>(*model);
};

// One row of the gain table: applied tells whether a notice is expected, and gain is the value
// once the animation has ended. The label becomes part of the test's name, so it must be unique
// and free of spaces.
struct GainCase {
    const char* label;
    platform::Value loudness;
    bool applied;
    float gain;
};

class AutoGainTest : public PostAnalysisTest, public ::testing::WithParamInterface<GainCase> {};

// The target is -12 minus the loudness, so a track measured at -8 is moved to -4.
TEST_P(AutoGainTest, AnimatesTheGainToMinusTwelveLessTheLoudness)
{
    const GainCase& c = GetParam();
    defaults->setBoolForKey(true, "DJAutoGainEnabled");
    const auto controller = platform::make<DJAutoGainController>(*model, *defaults);
    load(1, 120);
    int posted = 0;
    // The callback reads the gain while the notice is being delivered. It must still be 0 then,
    // which shows that the notice goes out before the animation has moved anything; the counter
    // shows that it goes out once.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        DJAutoGainController::kDidApplyNotification, &deck(1), [&](const platform::Notification&) {
            ++posted;
            EXPECT_FLOAT_EQ(gain(deck(1)), 0.0f) << "posted before the animation";
        });
    measureLoudness(deck(1), c.loudness);
    driver.runFor(400ms);
    EXPECT_EQ(posted, c.applied ? 1 : 0);
    EXPECT_NEAR(gain(deck(1)), c.gain, 1e-4f);
    // The limits are read from the deck itself, so the check holds whatever range the gain effect
    // has.
    const float minimum = deck(1).valueForKeyPath("effects.gain.minValue").toFloat();
    const float maximum = deck(1).valueForKeyPath("effects.gain.maxValue").toFloat();
    EXPECT_GE(gain(deck(1)), minimum);
    EXPECT_LE(gain(deck(1)), maximum);
}

// The loud row gives -12 - (-8) = -4. A loudness that is not a number, or that is missing, must
// cause neither a notice nor a change, so the gain stays at 0.
INSTANTIATE_TEST_SUITE_P(Table, AutoGainTest,
                         ::testing::Values(GainCase{"loud", platform::Value(-8.0), true, -4.0f},
                                           GainCase{"notANumber", platform::Value(std::numeric_limits<double>::quiet_NaN()), false, 0.0f},
                                           GainCase{"missing", platform::Value(), false, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// A loudness of -400 would ask for -12 + 400 = 388, which must end at the effect's maximum
// instead.
TEST_F(PostAnalysisTest, AFarTooQuietTrackStaysWithinTheGainRange)
{
    defaults->setBoolForKey(true, "DJAutoGainEnabled");
    const auto controller = platform::make<DJAutoGainController>(*model, *defaults);
    load(1, 120);
    const float maximum = deck(1).valueForKeyPath("effects.gain.maxValue").toFloat();
    // Without a measured loudness there is no gain at all, which is different from a gain of 0.
    EXPECT_EQ(controller->gainForTurntable(deck(1)), std::nullopt);
    measureLoudness(deck(1), platform::Value(-400.0));
    driver.runFor(400ms);
    EXPECT_FLOAT_EQ(gain(deck(1)), maximum);
}

// The expected start and end are indices into energies, not times.
struct PointsCase {
    const char* label;
    std::vector<double> energies;
    std::size_t start;
    std::size_t end;
};

class StartEndPointTest : public ::testing::TestWithParam<PointsCase> {};

TEST_P(StartEndPointTest, TakesTheFirstAndLastStrongOnset)
{
    EXPECT_EQ(DJAutoStartEndPointController::calculatedStartPointIndexForOnsets(GetParam().energies), GetParam().start);
    EXPECT_EQ(DJAutoStartEndPointController::calculatedEndPointIndexForOnsets(GetParam().energies), GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Table, StartEndPointTest,
                         ::testing::Values(PointsCase{"strongInTheMiddle", {0.1, 0.5, 0.9, 0.7, 0.2}, 2, 3},
                                           PointsCase{"noneStrong", {0.1, 0.2, 0.3}, 0, 2},
                                           PointsCase{"oneStrong", {0.69}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PostAnalysisTest, StartAndEndPointsFollowTheAnalysisWhenSwitchedOn)
{
    defaults->setBoolForKey(true, "DJAutoStartEndPointEnabled");
    const auto controller = platform::make<DJAutoStartEndPointController>(*model, *defaults);
    load(1, 120);
    // The onsets lie at 1 to 5 seconds, with the energies of the table's first row. Indices 2 and
    // 3 therefore have to come out as 3 and 4 seconds. The beats are 0.5 s apart, which agrees
    // with 120 BPM.
    qbtest::giveBeats(*deck(1).song(), qbtest::evenBeats(0.0, 0.5, 200), 120.0, 0, {1.0, 2.0, 3.0, 4.0, 5.0},
                      {0.1, 0.5, 0.9, 0.7, 0.2});
    // The controller reacts to this key, so the beats and onsets must already be in the song.
    deck(1).song()->processor(Song::kBeatGridInfo)->setValueForKey(platform::Value(true), SongProcessor::kProcessingSuccess);
    EXPECT_FLOAT_EQ(deck(1).song()->songStartAuto(), 3.0f);
    EXPECT_FLOAT_EQ(deck(1).song()->valueForKey("songEndAuto").toFloat(), 4.0f);
}

TEST_F(PostAnalysisTest, TheSilentDeckFollowsTheOneOnAir)
{
    defaults->setBoolForKey(true, "DJAutoSyncEnabled");
    const auto controller = platform::make<DJAutoSyncController>(*model, *defaults);
    load(1, 128);
    load(2, 124);
    model->mixer()->setMasterCrossfade(1.0f);   // deck 1 silent, deck 2 on air
    play(2);
    // The deck whose analysis ended is not necessarily the one to be synced: deck 2 is heard, so
    // the silent deck 1 has to follow it.
    EXPECT_EQ(controller->turntableToSyncAfterAnalysisOf(deck(2)).get(), &deck(1));
    model->mixer()->setMasterCrossfade(0.0f);   // deck 2 cued silently while deck 1 plays
    play(1);
    // The same question now gives deck 2 itself, since the crossfader has made it the silent one.
    EXPECT_EQ(controller->turntableToSyncAfterAnalysisOf(deck(2)).get(), &deck(2));
}

// Both decks load the track under the same name, which makes this a copy onto the same song.
TEST_F(PostAnalysisTest, CopyingOntoTheSameSongCopiesTheSettingsAndSyncs)
{
    load(1, 128, 0.0, "same");
    load(2, 128, 0.0, "same");
    deck(1).setValueForKeyPath(platform::Value(-6.0f), "effects.lowEQ.currentValue");
    deck(1).song()->setCuePoint(1, 12.5f);
    deck(1).setIsPlaying(true);
    QBTurntableCopy::copyTurntableToTurntable(deck(1), deck(2));
    EXPECT_FLOAT_EQ(deck(2).valueForKeyPath("effects.lowEQ.currentValue").toFloat(), -6.0f);
    EXPECT_FLOAT_EQ(deck(2).song()->cuePoint(1), 12.5f);
    // The test never starts deck 2 itself, so its playing can only come from the copy. The sync
    // needs some simulated time to take effect.
    driver.runFor(110ms);
    EXPECT_TRUE(deck(2).isPlaying());   // synced to the master it plays along
}

}  // namespace
