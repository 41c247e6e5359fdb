/*
 * Checks that a change to a deck's transport reaches observers under the deck's own key with the
 * value the deck then reports, and that a start position outside the song is neither kept nor
 * announced. Both tests load a track and mark its song as loaded with a known duration before they
 * touch the transport. The table-driven test attaches its observer first, applies the row's
 * change, then compares the announced value with the one read back through the key.
 */
#include "Classes/decks/TurntableTransport.h"

#include "Classes/core/Effect.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestModel.h"
#include "DeckTestTrack.h"

#include "Platform/Foundation/Observation.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One change of the transport's state, the deck key it is announced under, and the value the
// deck then shows under that key.
struct AnnounceCase {
    // Becomes the end of the test's name, so it must be unique in the table and use letters,
    // digits or underscores alone.
    const char* label;
    std::function<void(Turntable&)> change;
    const platform::Key* key;
    platform::Value shown;
};

class TurntableTransportAnnounceTest : public ::testing::TestWithParam<AnnounceCase> {
protected:
    TurntableTransportAnnounceTest()
    {
        deck.setSongTrack(platform::make<qbtest::DeckTestTrack>());
        deck.song()->setDuration(100.0f);
        deck.song()->setLoadingSuccess(true);
        deck.effect("tempo")->setCurrentValue(1.0f);
    }
    ~TurntableTransportAnnounceTest() override { deck.setIsHandOnTurntable(false); }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    // Refers into model, so it must stay declared below it: members are initialised in order of
    // declaration.
    Turntable& deck = *model->deck1;
};

TEST_P(TurntableTransportAnnounceTest, ChangesAreAnnouncedUnderTheDecksKeysAfterTheyAreStored)
{
    const AnnounceCase& c = GetParam();
    int notices = 0;
    platform::Value seen;
    // Declared after notices and seen, so it goes away before the variables its callback writes
    // to.
    const platform::Observation observation =
        deck.observe(c.key->name(), platform::Observe::newValue, [&](const platform::Change& change) {
            ++notices;
            seen = change.newValue;
        });
    c.change(deck);
    // One change may be announced more than once; seen keeps the last value, which is the one
    // compared.
    EXPECT_GE(notices, 1);
    EXPECT_EQ(seen.toDouble(), c.shown.toDouble());
    EXPECT_EQ(deck.valueForKey(*c.key).toDouble(), c.shown.toDouble());
}

// Playing and SpeedOfPlay make the same change but watch different keys: starting the deck also
// moves its temporary speed to 1.
INSTANTIATE_TEST_SUITE_P(
    Table, TurntableTransportAnnounceTest,
    ::testing::Values(
        AnnounceCase{"Playing", [](Turntable& d) { d.setIsPlaying(true); }, &Turntable::kIsPlaying, platform::Value(true)},
        AnnounceCase{"Reverse", [](Turntable& d) { d.setReverse(true); }, &Turntable::kReverse, platform::Value(true)},
        AnnounceCase{"Speed", [](Turntable& d) { d.setTemporarySpeed(0.5f); }, &Turntable::kTemporarySpeed,
                     platform::Value(0.5f)},
        AnnounceCase{"SpeedOfPlay", [](Turntable& d) { d.setIsPlaying(true); }, &Turntable::kTemporarySpeed,
                     platform::Value(1.0f)},
        AnnounceCase{"Scratching", [](Turntable& d) { d.setScratchingMode(true); }, &Turntable::kScratchingMode,
                     platform::Value(true)},
        AnnounceCase{"Hand", [](Turntable& d) { d.setIsHandOnTurntable(true); }, &Turntable::kIsHandOnTurntable,
                     platform::Value(true)},
        AnnounceCase{"Jump", [](Turntable& d) { d.setStartPosition(42.0f); }, &Turntable::kStartPosition,
                     platform::Value(42.0f)}),
    [](const ::testing::TestParamInfo<AnnounceCase>& info) { return std::string(info.param.label); });

TEST(TurntableTransportTest, AJumpOutsideTheSongIsNeitherStoredNorAnnounced)
{
    const platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    Turntable& deck = *model->deck1;
    deck.setSongTrack(platform::make<qbtest::DeckTestTrack>());
    deck.song()->setDuration(10.0f);
    deck.song()->setLoadingSuccess(true);
    int notices = 0;
    const platform::Observation observation = deck.observe(Turntable::kStartPosition.name(), platform::Observe::none,
                                                           [&](const platform::Change&) { ++notices; });
    // With a 10 s song, -0.5 lies before the start and 10.5 past the end; clamping the latter to
    // 10 would fail the last check.
    for (const float outside : {-0.5f, 10.5f}) deck.setStartPosition(outside);
    EXPECT_EQ(notices, 0);
    EXPECT_FLOAT_EQ(deck.startPosition(), 0.0f);
}

}  // namespace
