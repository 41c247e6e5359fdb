/*
 * Checks what a waveform view is told about a deck: seeks, cue marks, beats, loops, recordings and
 * analysis data. A shared fixture loads a 100 s synthetic track, so the tests change the deck, the
 * song or the settable play position and then ask the provider again. Table-driven cases cover the
 * landing of a seek, the choice of a cue and the beats needed for a bar. Seeks are read back from
 * the deck's start position, while beat slices are caught by a recording control model.
 */
#include "Classes/iOS/decks/QBWaveformDataProvider.h"

#include "Classes/core/Recorder.h"
#include "Classes/decks/DeckTestBeats.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/model/DJModel.h"
#include "Support/DeckViewFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace waveformdataprovidertests {

using platform::make;

// Members are initialised in the order of their declaration, so the model and the controls must
// stay above the provider, which is built from both. The constructor body runs after that: the
// provider already exists when the track is loaded, and the tests rely on it seeing the song that
// came later.
class QBWaveformDataProviderTest : public ::testing::Test {
protected:
    QBWaveformDataProviderTest()
    {
        // The song comes from this track, so it has to be set before song() is dereferenced for
        // the waveform, beats and cues below.
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(position.get());
        qbtest::SyntheticWaveform{100.0}.giveFinal(song());
        // Beats every 0.5 s from 0, a downbeat every 2 s.
        qbtest::giveBeats(song(), qbtest::evenBeats(0.0, 0.5, 201), 120.0, 0);
        song().setCuePoint(1, 10.0f);
        song().setCuePoint(2, 12.0f);
    }
    Turntable& deck() { return *model->deck1; }
    Song& song() { return *deck().song(); }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<qbtest::SetDeckPosition> position = make<qbtest::SetDeckPosition>();
    platform::Ref<qbtest::RecordingControls> controls = make<qbtest::RecordingControls>();
    platform::Ref<QBWaveformDataProvider> provider = make<QBWaveformDataProvider>(*model->deck1, *controls);
};

// One seek: `position` is the time asked for, not the deck's play time, and `fingerDelta` is how
// far in seconds a cue may lie from it and still attract the landing.
struct SeekCase {
    const char* name;
    bool sync;
    bool playing;
    float position;
    float fingerDelta;
    float expected;
};

// The fixture already derives from Test, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class QBWaveformDataProviderSeekTest : public QBWaveformDataProviderTest, public ::testing::WithParamInterface<SeekCase> {};

// The deck plays 4.3 s in: a beat-synchronised landing keeps its 0.3 s past the downbeat.
TEST_P(QBWaveformDataProviderSeekTest, ASeekSnapsToACueOnlyOutOfSyncAndKeepsThePhaseWhilePlaying)
{
    const SeekCase& seek = GetParam();
    position->position = 4.3f;
    deck().setSyncMode(seek.sync);
    deck().setIsPlaying(seek.playing);
    // Stops a case whose deck did not take the playing state, since its landing would then be
    // judged against the wrong branch.
    ASSERT_EQ(deck().isPlaying(), seek.playing);
    provider->setSongPositionWithFingerDeltaInSeconds(seek.position, seek.fingerDelta);
    EXPECT_NEAR(deck().startPosition(), seek.expected, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    Seeks, QBWaveformDataProviderSeekTest,
    ::testing::Values(SeekCase{"exactlyOnACue", false, false, 10.0f, 0.0f, 10.0f},
                      SeekCase{"besideACueWithoutTolerance", false, false, 10.5f, 0.0f, 10.5f},
                      SeekCase{"withinTheTolerance", false, false, 10.6f, 1.0f, 10.0f},
                      SeekCase{"beyondTheTolerance", false, false, 8.5f, 1.0f, 8.5f},
                      SeekCase{"inSyncNoSnap", true, false, 10.6f, 1.0f, 10.6f},
                      SeekCase{"inSyncPlayingKeepsThePhase", true, true, 10.6f, 1.0f, 10.3f},
                      SeekCase{"playingKeepsThePhase", false, true, 30.9f, 0.5f, 30.3f},
                      SeekCase{"playingSnapsFirst", false, true, 12.2f, 0.5f, 12.0f},
                      SeekCase{"nearTheStartNoSnapToZero", false, false, 0.2f, 1.0f, 0.2f}),
    [](const auto& info) { return std::string(info.param.name); });

struct CueCase {
    const char* name;
    float songEnd;   // 0: left at its default
    float position;
    float expected;
};

class QBWaveformDataProviderCueTest : public QBWaveformDataProviderTest, public ::testing::WithParamInterface<CueCase> {};

TEST_P(QBWaveformDataProviderCueTest, TheNearestCueOfTheCandidatesInTheirOrder)
{
    if (GetParam().songEnd > 0.0f) song().setSongEnd(GetParam().songEnd);
    EXPECT_FLOAT_EQ(provider->closestCuePointToSongPosition(GetParam().position), GetParam().expected);
}

// At 11.0 the cues at 10 and 12 are both 1 s away and the earlier wins. At 99.0 the default end
// would be only 1 s off, yet the answer is 12; once the end is moved to 90, a time of 88 finds it.
INSTANTIATE_TEST_SUITE_P(Cues, QBWaveformDataProviderCueTest,
                         ::testing::Values(CueCase{"nearestCue", 0.0f, 11.8f, 12.0f},
                                           CueCase{"equalDistanceTakesTheEarlier", 0.0f, 11.0f, 10.0f},
                                           // The song start (0) and the unset cues (0) are candidates: a time near 0 finds 0.
                                           CueCase{"nearTheStart", 0.0f, 1.0f, 0.0f},
                                           CueCase{"theDefaultEndIsNoCandidate", 0.0f, 99.0f, 12.0f},
                                           CueCase{"aMovedEndIs", 90.0f, 88.0f, 90.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QBWaveformDataProviderTest, TheBeatSynchronisedLandingStaysInsideTheSong)
{
    position->position = 1.9f;   // 0.1 s before the downbeat at 2
    EXPECT_NEAR(QBWaveformDataProvider::beatSynchronizedPositionForTurntableAtTime(deck(), 0.05f), 0.0, 1e-5);
    position->position = 2.4f;   // 0.4 s after it
    EXPECT_NEAR(QBWaveformDataProvider::beatSynchronizedPositionForTurntableAtTime(deck(), 99.9f), 100.0, 1e-5);
    EXPECT_NEAR(QBWaveformDataProvider::beatSynchronizedPositionForTurntableAtTime(deck(), 50.1f), 50.4, 1e-4);
}

struct BeatCountCase {
    std::size_t beats;
    std::int64_t firstDownBeat;
    bool present;
};

class QBWaveformDataProviderBeatsTest : public QBWaveformDataProviderTest, public ::testing::WithParamInterface<BeatCountCase> {};

TEST_P(QBWaveformDataProviderBeatsTest, BeatsNeedABarAfterTheFirstDownbeat)
{
    // Replaces the fixture's 201 beats with the case's own.
    qbtest::giveBeats(song(), qbtest::evenBeats(0.0, 0.5, GetParam().beats), 120.0, GetParam().firstDownBeat);
    ASSERT_EQ(provider->timeSignatureIndex(), 4);
    EXPECT_EQ(bool(provider->beats()), GetParam().present);
}

// With four beats to the bar, the beat at index firstDownBeat + 4 must exist. From downbeat 1 that
// is index 5, so five beats are too few and six suffice; from downbeat 0, five are enough.
INSTANTIATE_TEST_SUITE_P(Counts, QBWaveformDataProviderBeatsTest,
                         ::testing::Values(BeatCountCase{5, 1, false}, BeatCountCase{6, 1, true}, BeatCountCase{4, 0, false},
                                           BeatCountCase{5, 0, true}, BeatCountCase{3, 0, false}));

TEST_F(QBWaveformDataProviderTest, LoopsAndRecordings)
{
    // The status is 2 without a loop, 1 once a start is set but the loop is not running, and 0
    // while it loops.
    EXPECT_EQ(provider->loopStatus(), 2);
    EXPECT_EQ(provider->loopRegion(), (QBTimeRange{0, 0}));
    position->position = 14.0f;
    song().setLoopStart(12.0f);
    song().setShowLoopRegionLiveUpdateInView(true);
    EXPECT_EQ(provider->loopStatus(), 1);
    EXPECT_EQ(provider->loopRegion(), (QBTimeRange{12.0, 14.0}));   // it ends where the deck plays
    song().setLoopEnd(16.0f);
    song().setLooping(true);
    EXPECT_EQ(provider->loopStatus(), 0);
    EXPECT_EQ(provider->loopRegion(), (QBTimeRange{12.0, 16.0}));
    // A recording that started after now still runs forwards.
    deck().recorder()->setRecordingStartTime(20.0f);
    EXPECT_EQ(provider->recordingRegion(), (QBTimeRange{14.0, 20.0}));
}

// An end left at its default reads as 0 in the cue times and as an empty endCuepoint, although the
// song lasts 100 s. An unset colour cue is likewise empty, not 0.
TEST_F(QBWaveformDataProviderTest, TheCueMarksShowTheMovedStartAndEndOnly)
{
    EXPECT_EQ(provider->cuepoints(), (QBCuepointTimes{10.0f, 12.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(provider->endCuepoint());
    song().setSongEnd(80.0f);
    EXPECT_FLOAT_EQ(provider->cuepoints().end, 80.0f);
    EXPECT_EQ(provider->redCuepoint(), 10.0f);
    EXPECT_FALSE(provider->blueCuepoint());
}

TEST_F(QBWaveformDataProviderTest, WhileTheAnalysisRunsThePartialResultIsShownEvenOverAnOldFinalOne)
{
    const QBWaveDictionary before = provider->currentWaveDictionary();
    EXPECT_FALSE(before.temporary);
    EXPECT_TRUE(before["normalRateWaveSamplesAreNormalized"].toBool());
    // The final result from the fixture is still stored here, so the partial one has to win
    // because the analysis is running, not because nothing else exists.
    qbtest::SyntheticWaveform{100.0}.givePartial(song(), 0.5);
    const QBWaveDictionary running = provider->currentWaveDictionary();
    EXPECT_TRUE(running.temporary);
    EXPECT_FALSE(running["normalRateWaveSamplesAreNormalized"].toBool());
    EXPECT_FALSE(running.isSameDictionary(before));
    EXPECT_TRUE(provider->isProcessing());
    qbtest::SyntheticWaveform{100.0}.giveFinal(song());
    song().processor(Song::kWaveInfo)->setIsProcessing(false);
    const QBWaveDictionary after = provider->currentWaveDictionary();
    EXPECT_FALSE(after.temporary);
    // Asking twice without a change must give the same dictionary, so a caller can use
    // isSameDictionary to notice new data.
    EXPECT_TRUE(after.isSameDictionary(provider->currentWaveDictionary()));
}

TEST_F(QBWaveformDataProviderTest, WithoutASongEveryAnswerIsEmpty)
{
    // The provider outlives the song and has to answer from a deck that holds none.
    deck().unload();
    EXPECT_FLOAT_EQ(provider->songDuration(), 0.0f);
    EXPECT_TRUE(provider->currentWaveDictionary().isNil());
    EXPECT_FALSE(provider->beats());
    EXPECT_EQ(provider->cuepoints(), QBCuepointTimes{});
}

// Regions count from 0 and the control names from 1: region 0 becomes beatSlice1 and region 3
// beatSlice4. A key down sends 127, a release 0. Regions 4 and 17 lie past the four slices and
// must leave no entry, which comparing the whole recorded list proves.
TEST_F(QBWaveformDataProviderTest, BeatSlicesGoToTheControlModelAndOtherRegionsNowhere)
{
    provider->bounceOnRegionKeyDown(0, true);
    provider->bounceOnRegionKeyDown(3, false);
    provider->bounceOnRegionKeyDown(4, true);
    provider->bounceOnRegionKeyDown(17, false);
    const std::vector<std::pair<std::string, double>> expected{{"turntable1.beatSlice1", 127.0}, {"turntable1.beatSlice4", 0.0}};
    EXPECT_EQ(controls->values, expected);
}

TEST_F(QBWaveformDataProviderTest, TheForwardingReadsFollowTheDeck)
{
    // Both times are exact in binary, so the comparison of currentTime as a double loses nothing
    // to the float they are stored in.
    position->position = 3.25f;
    position->slipPosition = 5.5f;
    position->slipping = true;
    EXPECT_DOUBLE_EQ(provider->currentTime(), 3.25);
    EXPECT_FLOAT_EQ(provider->secondaryMarkerTime(), 5.5f);
    EXPECT_TRUE(provider->shouldShowSecondaryMarker());
    EXPECT_FLOAT_EQ(provider->songDuration(), 100.0f);
    EXPECT_FLOAT_EQ(provider->bpm(), 120.0f);
    EXPECT_FLOAT_EQ(provider->tempo(), 1.0f);
    EXPECT_TRUE(provider->cachedPositions().empty());
}

}  // namespace waveformdataprovidertests
