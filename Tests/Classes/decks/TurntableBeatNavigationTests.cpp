/*
 * Checks how beats, downbeats and onsets are looked up around a time, either one passed in or the
 * deck's audio position. The functions are static and take the deck, reading the grid from its
 * song, so a test first gives the song beats and then moves the fake position. A song without a
 * grid is the fallback case.
 */
#include "Classes/decks/TurntableBeatNavigation.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableAudioTimeDelegate.h"
#include "DeckTestBeats.h"
#include "DeckTestModel.h"
#include "DeckTestTrack.h"

#include <gtest/gtest.h>

namespace {

using Flag = TurntableBeatNavigation::Flag;

// Stands in for the audio side: the test writes position and the deck reads it back as its current
// time.
class PlayingPosition : public platform::Object, public TurntableAudioTimeDelegate {
public:
    float currentAbsoluteTimeForTurntable(Turntable&) override { return position; }
    float currentSlipModeTimeForTurntable(Turntable&) override { return position; }
    bool isSlippingOnTurntable(Turntable&) override { return false; }
    float currentAudioRateForTurntable(Turntable&) override { return 1.0f; }
    void fillArrayForTurntable(Turntable&, float*, std::uint32_t, bool, bool) override {}
    float position = 0.0f;
};

class TurntableBeatNavigationTest : public ::testing::Test {
protected:
    TurntableBeatNavigationTest()
    {
        deck().setSongTrack(platform::make<qbtest::DeckTestTrack>());
        deck().setAudioTimeDelegate(audio.get());
    }
    Turntable& deck() { return *model->deck1; }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    // The deck receives a plain pointer to this object, so the fixture holds the reference that
    // keeps it alive.
    platform::Ref<PlayingPosition> audio = platform::make<PlayingPosition>();
};

TEST_F(TurntableBeatNavigationTest, AnswersFromTheSongsGridAndOnsets)
{
    // 120 BPM, beats every 0.5 s from 0.25, the first downbeat on the second beat.
    qbtest::giveBeats(*deck().song(), qbtest::evenBeats(0.25, 0.5, 16), 120.0, 1, {0.3, 1.1, 2.9});
    // Beat i lies at 0.25 + 0.5 * i, and downbeats are beats 1, 5, 9 and 13: 0.75, 2.75, 4.75 and
    // 6.75.
    EXPECT_EQ(TurntableBeatNavigation::downBeatsArray(deck()), (std::vector<double>{0.75, 2.75, 4.75, 6.75}));
    EXPECT_EQ(TurntableBeatNavigation::onsetsArray(deck()), (std::vector<double>{0.3, 1.1, 2.9}));
    audio->position = 2.1f;
    // From 2.1 the beat at 2.25 is 0.15 away and the one at 1.75 is 0.35 away, so the later one is
    // closest.
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestBeat(deck()), 2.25);
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestBeat(deck(), Flag::previous), 1.75);
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestDownBeat(deck()), 2.75);
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestDownBeat(deck(), Flag::previous), 0.75);
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestOnset(deck(), Flag::next), 2.9);
    // 4.745 still lies before the downbeat at 4.75; 4.8 is past it, so the next one is 6.75.
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestDownBeatForTime(deck(), 4.745, Flag::nextOrEqual), 4.75);
    EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestDownBeatForTime(deck(), 4.8, Flag::nextOrEqual), 6.75);
}

TEST_F(TurntableBeatNavigationTest, ASongWithoutAGridGivesTheTimeBack)
{
    EXPECT_TRUE(TurntableBeatNavigation::beatsArray(deck()).empty());
    // Runs through the flag values 0 to 4 by number, since the fallback must not depend on the
    // search direction.
    for (int flag = 0; flag < 5; ++flag) {
        EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestDownBeatForTime(deck(), 3.5, Flag(flag)), 3.5);
        EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestBeatForTime(deck(), 3.5, Flag(flag)), 3.5);
        EXPECT_DOUBLE_EQ(TurntableBeatNavigation::closestOnsetForTime(deck(), 3.5, Flag(flag)), 3.5);
    }
}

}  // namespace
