/*
 * Checks the tempo and beat grid edits a user can make on a loaded song, and what each leaves
 * behind. The fixture puts a synthetic 120 BPM grid on deck 1, so expected beat times can be
 * worked out by hand. Edits show up in up to three places: the manual values on the song, the
 * entry in the user data library, and a posted request for a new analysis, which the fixture
 * collects. A change of the downbeat index alone posts nothing, while a new grid start does.
 */
#include "Classes/decks/DJBpmSavingUtils.h"

#include "Classes/decks/DJUserDataLibrary.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"

#include "DeckTestModel.h"
#include "DeckTestTrack.h"
#include "Support/TemporaryFolder.h"

#include "Platform/Foundation/ApplicationContainer.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::Value;
using platform::ValueArray;
using platform::ValueDictionary;

// Beat n lies at 0.25 + 0.5 * n seconds, so beat 1 is at 0.75 s and beat 37 at 18.75 s.
constexpr double kFirstBeat = 0.25;
constexpr double kBeatPeriod = 0.5;  // 120 BPM

class DJBpmSavingUtilsTest : public ::testing::Test {
protected:
    DJBpmSavingUtilsTest()
    {
        platform::ApplicationContainer::setRootOverride(_home.path());
        _track->setObjectForKey(Value("Grid Edits"), QBTrack::kNameKey);
        _track->setObjectForKey(Value("Tempo Tester"), QBTrack::kArtistKey);
        _track->setObjectForKey(Value(64.0), QBTrack::kDurationKey);
        _deck.setSongTrack(_track);
        _deck.song()->setDuration(64.0f);
        _deck.song()->setLoadingSuccess(true);
        setGrid({});
        // Filtered by sender, so the list holds the user info of requests for this deck alone. Its
        // length tells whether an edit needed a new grid.
        _requests = platform::NotificationCenter::defaultCenter().addObserver(
            "DJAnalysisNeedsUpdate", &_deck, [this](const platform::Notification& note) { _requested.push_back(note.userInfo); });
    }
    // The override is process-wide, so it is taken back before the temporary folder goes away with
    // the members.
    ~DJBpmSavingUtilsTest() override { platform::ApplicationContainer::setRootOverride({}); }

    /// A 4/4 grid at 120 BPM from 0.25 s with its first downbeat at beat 1.
    void setGrid(const ValueDictionary& extra)
    {
        ValueArray beats;
        // 120 beats reach from 0.25 s to 59.75 s, which stays inside the song's 64 seconds.
        for (int beat = 0; beat < 120; ++beat)
            beats.emplace_back(kFirstBeat + kBeatPeriod * beat);
        ValueDictionary grid{{"bpm", 120.0f},       {"analyzedBPM", 120.0f},        {"beats", beats},
                             {"firstDownBeatIndex", 1}, {"timeSignatureIndex", 4}, {"version", 4}};
        // Entries in extra replace or join the standard ones, so a test names just what differs.
        for (const auto& [key, value] : extra)
            grid[key] = value;
        _deck.song()->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(grid);
    }
    // The whole key path is one flat key in the song's entry: "song.manualBpm" is not looked up as
    // a dictionary inside "song".
    Value stored(const char* keyPath) { return _library.objectForSongKey(_track->titleID())[keyPath]; }

    qbtest::TemporaryFolder _home;
    platform::Ref<qbtest::DeckTestModel> _model = qbtest::DeckTestModel::withTwoDecks();
    // Refers into the model, so the model has to be declared first.
    Turntable& _deck = *_model->deck1;
    platform::Ref<qbtest::DeckTestTrack> _track = platform::make<qbtest::DeckTestTrack>();
    DJUserDataLibrary _library;
    std::vector<ValueDictionary> _requested;
    // Declared last and so destroyed first: the registration goes before the list its callback
    // writes to.
    platform::NotificationCenter::Token _requests;
};

TEST_F(DJBpmSavingUtilsTest, ScalingStaysWithinAThirdToThreeTimesTheAnalysedTempoAndIsSaved)
{
    ASSERT_FLOAT_EQ(_deck.song()->bpm(), 120.0f);
    // The factor applies to the tempo in use. With 120 analysed, a third to three times is 40 to
    // 360, so 240 passes, while the next doubling to 480 and the later cut to 30 fall outside and
    // leave 240 in place.
    DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(_deck, 2.0f, _library);
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 240.0f);
    EXPECT_FLOAT_EQ(stored("song.manualBpm").toFloat(), 240.0f);
    DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(_deck, 2.0f, _library);  // 480: refused
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 240.0f);
    DJBpmSavingUtils::scaleBpmOfTurntableWithFactor(_deck, 0.125f, _library);  // 30: refused
    EXPECT_FLOAT_EQ(_deck.song()->manualBpm(), 240.0f);
}

TEST_F(DJBpmSavingUtilsTest, OnlyATempoOtherThanTheAnalysedOneItsDoubleAndItsHalfCountsAsTapped)
{
    const struct {
        // 60 and 240 are half and double the analysed 120 and so read as scaled, not tapped. 0
        // stands for no manual tempo.
        float manual;
        bool tapped;
    } cases[] = {{60.0f, false}, {240.0f, false}, {121.0f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        _deck.song()->setManualBpm(c.manual);
        EXPECT_EQ(DJBpmSavingUtils::isBPMValueManuallyTappedOfTurntable(_deck), c.tapped) << c.manual;
    }
}

TEST_F(DJBpmSavingUtilsTest, ADownbeatOnTheGridMovesOnlyTheIndexAndOneOffTheGridAsksForANewGrid)
{
    const float beat37 = static_cast<float>(kFirstBeat + kBeatPeriod * 37);
    // 18.745 s is 5 ms before beat 37, near enough to count as that beat. The index is kept modulo
    // 16, so 37 becomes 5.
    DJBpmSavingUtils::setDownBeatForTurntableWithDownBeatTime(_deck, beat37 - 0.005f, false, _library);
    EXPECT_EQ(_deck.song()->manualFirstDownBeatIndex(), 37 % 16);
    EXPECT_TRUE(_requested.empty());

    // The index the analysis found already: no manual index.
    DJBpmSavingUtils::setDownBeatForTurntableWithDownBeatTime(_deck, static_cast<float>(kFirstBeat + kBeatPeriod * 17), false,
                                                              _library);
    // 17 % 16 is 1, the analysed index, so the 5 from the step before is dropped and -1 stands for
    // no manual index.
    EXPECT_EQ(_deck.song()->manualFirstDownBeatIndex(), -1);

    // 18.85 s lies between beat 37 at 18.75 s and beat 38 at 19.25 s, too far from both to be a
    // beat. The time itself becomes the grid start, and the analysis is asked to build a grid from
    // it.
    DJBpmSavingUtils::setDownBeatForTurntableWithDownBeatTime(_deck, beat37 + 0.1f, false, _library);
    ASSERT_EQ(_requested.size(), 1u);
    EXPECT_FLOAT_EQ(_requested[0].at("manualGridStart").toFloat(), beat37 + 0.1f);
    EXPECT_FLOAT_EQ(_deck.song()->manualGridStartPoint(), beat37 + 0.1f);
}

TEST_F(DJBpmSavingUtilsTest, AShiftOfTenStepsLeftAsksForAGridThirtyMillisecondsEarlier)
{
    for (int step = 0; step < 10; ++step)
        DJBpmSavingUtils::shiftBeatsLeftForTurntable(_deck);
    // The ten steps have only been gathered up to here; this call turns their sum into a single
    // request.
    DJBpmSavingUtils::setBeatShiftForTurntable(_deck, _library);
    ASSERT_EQ(_requested.size(), 1u);
    // The shift is measured from the first downbeat, beat 1 at 0.75 s, not from beat 0. Ten steps
    // of 3 ms make 0.03 s, which gives 0.72 s.
    EXPECT_NEAR(_requested[0].at("manualGridStart").toDouble(), kFirstBeat + kBeatPeriod - 0.03, 1e-5);
}

TEST_F(DJBpmSavingUtilsTest, RestoringTheDownbeatUndoesTheIndexFirstAndThenTheGridStart)
{
    // The grid itself carries the manual start as well, as it would after an analysis that was
    // given one.
    setGrid({{"manualGridStart", 2.0f}});
    _deck.song()->setManualFirstDownBeatIndex(6);
    _deck.song()->setManualGridStartPoint(2.0f);
    EXPECT_TRUE(DJBpmSavingUtils::canRestoreAnalyzedDownBeatOfTurntable(_deck));
    // Clears the index and leaves the grid start at 2.0. The beats stay where they are, so no
    // analysis is requested.
    DJBpmSavingUtils::restoreAnalyzedDownBeatOfTuntable(_deck, _library);
    EXPECT_EQ(_deck.song()->manualFirstDownBeatIndex(), -1);
    EXPECT_FLOAT_EQ(_deck.song()->manualGridStartPoint(), 2.0f);
    EXPECT_TRUE(_requested.empty());
    DJBpmSavingUtils::restoreAnalyzedDownBeatOfTuntable(_deck, _library);
    // A negative grid start stands for none. Dropping it makes the current beats outdated, hence
    // the one request.
    EXPECT_LT(_deck.song()->manualGridStartPoint(), 0.0f);
    EXPECT_EQ(_requested.size(), 1u);
}

TEST_F(DJBpmSavingUtilsTest, AGridEditOnASongWithoutBeatsDoesNothing)
{
    // Replaces the fixture's grid with one that has no beats and no tempo, so there is nothing to
    // snap to or to shift.
    _deck.song()->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo({{"bpm", 0.0f}, {"version", 4}});
    DJBpmSavingUtils::setDownBeatForTurntableWithDownBeatTime(_deck, 3.0f, true, _library);
    DJBpmSavingUtils::setBeatShiftForTurntable(_deck, _library);
    EXPECT_TRUE(_requested.empty());
    EXPECT_EQ(_deck.song()->manualFirstDownBeatIndex(), -1);
}

TEST_F(DJBpmSavingUtilsTest, TheShownTempoIsTheManualOneElseTheTracksOwn)
{
    // With neither a saved tempo nor one on the track there is no text at all, not a "0".
    EXPECT_FALSE(DJBpmSavingUtils::displayedBPMValueForTrack(*_track, _library));
    // Shown as a whole number, rounded to the nearest: 127.6 becomes 128.
    _track->setObjectForKey(Value(127.6), "BPM");
    EXPECT_EQ(DJBpmSavingUtils::displayedBPMValueForTrack(*_track, _library), "128");
    // The entry uses the key "song.bpm", and its value is still taken as the manual tempo. It wins
    // over the track's own 127.6.
    _library.setObjectForSongKey(Value(ValueDictionary{{"song.bpm", 95.0}}), _track->titleID());
    EXPECT_EQ(DJBpmSavingUtils::manualBpmForTrack(*_track, _library), Value(95.0));
    EXPECT_EQ(DJBpmSavingUtils::displayedBPMValueForTrack(*_track, _library), "95");
}

}  // namespace
