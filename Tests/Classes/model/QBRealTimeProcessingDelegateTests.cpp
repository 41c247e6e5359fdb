/*
 * Checks the beat arithmetic in audio frames and the play state that a helper object gives for one
 * deck. A settable audio position and a known beat grid feed it, and each case compares the frames
 * since the bar began and those until the next beat. Separate tests cover the play state and a
 * helper that outlives its deck.
 */
#include "Classes/model/QBRealTimeProcessingDelegate.h"

#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/SongBeatGrid.h"
#include "Classes/decks/SongProcessor.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/TurntableAudioTimeDelegate.h"

#include <gtest/gtest.h>

namespace {

using platform::Value;

class FixedAudioTime final : public platform::Object, public TurntableAudioTimeDelegate {
public:
    float currentAbsoluteTimeForTurntable(Turntable&) override { return position; }
    float currentSlipModeTimeForTurntable(Turntable&) override { return position; }
    bool isSlippingOnTurntable(Turntable&) override { return false; }
    float currentAudioRateForTurntable(Turntable&) override { return 1.0f; }
    void fillArrayForTurntable(Turntable&, float*, std::uint32_t, bool, bool) override {}
    float position = 0.0f;
};

// Positions are in seconds, expected results in frames at 44100 a second. The name becomes part of
// the test's name, so it must be unique and made of letters and digits.
struct BeatCase {
    const char* name;
    float position;
    std::int64_t offsetInBar;
    std::int64_t untilNextBeat;
};

class QBRealTimeProcessingDelegateTest : public ::testing::TestWithParam<BeatCase> {
protected:
    QBRealTimeProcessingDelegateTest()
    {
        // 17 analysed beats 0.25 s apart at 120 BPM, first downbeat 3: the grid keeps every
        // second beat from 0.25 s, downbeats at 0.75 s and 2.75 s.
        platform::ValueArray beats;
        // The beats lie at 0 to 4.0 s. Every second one from index 1 gives 0.25 to 3.75 s, eight
        // beats, and the analysed downbeat 3 becomes index 1.
        for (int i = 0; i < 17; ++i) beats.emplace_back(0.25 * i);
        deck.song()->processor(Song::kBeatGridInfo)->setProcessedAnalyzeInfo(
            {{"beats", Value(beats)}, {"bpm", Value(120.0)}, {"firstDownBeatIndex", Value(3)}, {"timeSignatureIndex", Value(4)}});
        deck.setAudioTimeDelegate(audio.get());
    }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& deck = *model->deck1;
    platform::Ref<FixedAudioTime> audio = platform::make<FixedAudioTime>();
    // Made before the constructor body fills the grid and sets the audio delegate, so both have to
    // be looked up when a question is asked.
    platform::Ref<QBRealTimeProcessingDelegate> beats = platform::make<QBRealTimeProcessingDelegate>(deck);
};

TEST_P(QBRealTimeProcessingDelegateTest, BarOffsetAndNextBeatInFrames)
{
    const BeatCase& c = GetParam();
    const auto grid = deck.song()->beatGrid();
    ASSERT_EQ(grid->beats().size(), 8u);
    ASSERT_EQ(grid->firstDownBeatIndex(), 1);
    audio->position = c.position;
    EXPECT_EQ(beats->frameOffsetInCurrentBar(), c.offsetInBar);
    EXPECT_EQ(beats->framesUntilNextBeat(), c.untilNextBeat);
}

// At 1.0 s the bar began at 0.75 s and the next beat is at 1.25 s: 0.25 s each, or 11025 frames.
// At 2.745 s the next beat is 3.25 s, and 0.505 s is 22270.5 frames, cut to 22270. No downbeat
// comes before 0.5 s and no beat follows 20 s, hence the zeros.
INSTANTIATE_TEST_SUITE_P(
    Beats, QBRealTimeProcessingDelegateTest,
    ::testing::Values(BeatCase{"InTheFirstBar", 1.0f, 11025, 11025},
                      BeatCase{"InTheSecondBar", 3.0f, 11025, 11025},
                      BeatCase{"BeforeTheFirstDownbeat", 0.5f, 0, 11025},
                      // Within 0.01 s of a beat counts as on it: that downbeat is the bar's, and
                      // that beat is skipped for the next one.
                      BeatCase{"JustBeforeADownbeat", 2.745f, 0, 22270},
                      BeatCase{"FarPastTheLastBeat", 20.0f, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QBRealTimeProcessingDelegatePlayingTest, FollowsTheDecksPlayStateFromItsOwnMirror)
{
    auto model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& deck = *model->deck1;
    deck.song()->setLoadingSuccess(true);
    deck.setIsPlaying(true);
    // Made while the deck plays, it starts from the deck's state, then follows each change.
    auto beats = platform::make<QBRealTimeProcessingDelegate>(deck);
    EXPECT_TRUE(beats->isPlaying());
    deck.setIsPlaying(false);
    EXPECT_FALSE(beats->isPlaying());
    deck.setValueForKey(Value(true), Turntable::kIsPlaying);
    EXPECT_TRUE(beats->isPlaying());
    // The other deck's state is not its own.
    model->deck2->song()->setLoadingSuccess(true);
    model->deck2->setIsPlaying(false);
    EXPECT_TRUE(beats->isPlaying());
}

TEST(QBRealTimeProcessingDelegateGoneTest, AGoneDeckAnswersNothing)
{
    platform::Ref<QBRealTimeProcessingDelegate> beats;
    {
        // The model and its decks end with this block while `beats` lives on, so the helper must
        // neither keep the deck alive nor use it afterwards.
        auto model = qbtest::DeckTestModel::withTwoDecks();
        beats = platform::make<QBRealTimeProcessingDelegate>(*model->deck1);
    }
    EXPECT_EQ(beats->frameOffsetInCurrentBar(), 0);
    EXPECT_FALSE(beats->isPlaying());
}

}  // namespace
