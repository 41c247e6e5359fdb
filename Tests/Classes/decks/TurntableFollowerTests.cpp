/*
 * Checks that a follower reports key and BPM changes of the other deck to its listener, and does
 * so just between follow and stop. Both decks of the fixture are loaded first. The tests change
 * one deck's song and compare the listener's counters before and after, since one change may be
 * reported more than once.
 */
#include "Classes/decks/TurntableFollower.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestModel.h"
#include "DeckTestTrack.h"

#include <gtest/gtest.h>

namespace {

/// Counts what a follower reports, in place of a deck.
class RecordingFollowerListener : public TurntableFollower::Listener {
public:
    void followedDeckKeyDidChange() override { ++keyChanges; }
    void followedDeckBPMDidChange() override { ++bpmChanges; }
    int keyChanges = 0;
    int bpmChanges = 0;
};

void loadSong(Turntable& deck)
{
    deck.setSongTrack(platform::make<qbtest::DeckTestTrack>());
    deck.song()->setDuration(100.0f);
    deck.song()->setLoadingSuccess(true);
}

class TurntableFollowerTest : public ::testing::Test {
protected:
    TurntableFollowerTest()
    {
        loadSong(*model->deck1);
        loadSong(*model->deck2);
    }
    // Changes what the follower watches on the other deck: its key, then its BPM.
    void changeOtherDeck(std::int32_t key, float bpm)
    {
        model->deck2->song()->setManualKeyIndex(key);
        model->deck2->song()->setManualBpm(bpm);
    }

    // The follower keeps using the deck and the listener, so both are declared before it and are
    // destroyed after it.
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    RecordingFollowerListener listener;
    TurntableFollower follower{*model->deck1, listener};
};

TEST_F(TurntableFollowerTest, ReportsTheOtherDecksKeyAndBPMOnlyWhileFollowing)
{
    changeOtherDeck(3, 120.0f);
    EXPECT_EQ(listener.keyChanges, 0);   // not following yet
    EXPECT_EQ(listener.bpmChanges, 0);

    follower.follow();
    changeOtherDeck(5, 124.0f);
    // At least one rather than exactly one, because a single key or BPM change can reach the
    // follower along more than one key.
    EXPECT_GE(listener.keyChanges, 1);
    EXPECT_GE(listener.bpmChanges, 1);
    // The deck's own changes are not the follower's to report.
    const int keys = listener.keyChanges;
    const int bpms = listener.bpmChanges;
    model->deck1->song()->setManualKeyIndex(7);
    model->deck1->song()->setManualBpm(90.0f);
    EXPECT_EQ(listener.keyChanges, keys);
    EXPECT_EQ(listener.bpmChanges, bpms);

    // After this call the counters must stand still although the other deck changes again.
    follower.stop();
    changeOtherDeck(8, 128.0f);
    EXPECT_EQ(listener.keyChanges, keys);
    EXPECT_EQ(listener.bpmChanges, bpms);
}

TEST_F(TurntableFollowerTest, FollowingAgainWatchesEachOtherDeckOnce)
{
    follower.follow();
    follower.follow();   // replaces the first watch, adds none
    changeOtherDeck(2, 0.0f);
    const int once = listener.keyChanges;
    EXPECT_GE(once, 1);
    RecordingFollowerListener single;
    // Serves as the yardstick: it follows once, while the first follower was told to follow twice.
    // The next change reaches both, so equal increases show that the second call left no doubled
    // watch.
    TurntableFollower fresh(*model->deck1, single);
    fresh.follow();
    changeOtherDeck(6, 0.0f);
    EXPECT_EQ(listener.keyChanges - once, single.keyChanges);
}

TEST_F(TurntableFollowerTest, WithoutAnOwnerThereIsNothingToFollow)
{
    // A deck made by number alone belongs to no model and so has no neighbour. Following must then
    // do nothing, and the questions about another deck answer false.
    const platform::Ref<Turntable> alone = Turntable::turntableWithNumber(3);
    RecordingFollowerListener quiet;
    TurntableFollower lonely(*alone, quiet);
    lonely.follow();
    changeOtherDeck(4, 126.0f);
    EXPECT_EQ(quiet.keyChanges + quiet.bpmChanges, 0);
    EXPECT_FALSE(lonely.bpmMatchesOtherDeck());
    EXPECT_FALSE(lonely.canMatchKey());
}

}  // namespace
