/*
 * Checks the adapter through which scratching code reads and drives a deck. The fixture pairs an
 * adapter with deck 1 of a test model. Values set on the adapter are read back from the deck and
 * values set on the deck through the adapter, which shows that the two share one state.
 */
#include "Classes/decks/DJScratchableTurntable.h"

#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "DeckTestModel.h"
#include "DeckTestTrack.h"

#include <gtest/gtest.h>

namespace {

class DJScratchableTurntableTest : public ::testing::Test {
protected:
    Turntable& deck() { return *model->deck1; }

    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    // Built on the deck itself, so it is declared after the model that owns the deck.
    platform::Ref<DJScratchableTurntable> adapter = platform::make<DJScratchableTurntable>(*model->deck1);
};

struct SlipCase {
    bool deckSlip;
    bool waveSlip;
    bool answer;
};

// WithParamInterface adds the table parameter to the existing fixture, which is not itself a
// parameterised one.
class DJScratchableTurntableSlipTest : public DJScratchableTurntableTest,
                                       public ::testing::WithParamInterface<SlipCase> {};

TEST_P(DJScratchableTurntableSlipTest, EitherSlipSwitchCounts)
{
    deck().setDeckSlip(GetParam().deckSlip);
    deck().setWaveSlip(GetParam().waveSlip);
    EXPECT_EQ(adapter->deckSlip(), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(Table, DJScratchableTurntableSlipTest,
                         ::testing::Values(SlipCase{false, false, false}, SlipCase{false, true, true},
                                           SlipCase{true, false, true}));

TEST_F(DJScratchableTurntableTest, ASongStillLoadingIsNotLoaded)
{
    deck().setSongTrack(platform::make<qbtest::DeckTestTrack>());
    ASSERT_TRUE(deck().song());
    // Having a song is not enough; the adapter waits for the song's loading flag.
    EXPECT_FALSE(adapter->songLoaded());
    deck().song()->setLoadingSuccess(true);
    EXPECT_TRUE(adapter->songLoaded());
}

TEST_F(DJScratchableTurntableTest, ChangesReachTheDeck)
{
    // The sign has to survive: a negative speed means moving backwards.
    adapter->setScratchingSpeed(-0.5f);
    EXPECT_FLOAT_EQ(deck().temporarySpeed(), -0.5f);
    EXPECT_FLOAT_EQ(adapter->currentScratchingSpeed(), -0.5f);
    adapter->setIsHandOnTurntable(true);
    EXPECT_TRUE(deck().isHandOnTurntableIgnoringSpinning());
    adapter->setSlipMode(true);
    EXPECT_TRUE(deck().slipMode());
    adapter->setReverse(true);
    EXPECT_TRUE(deck().reverse());
    EXPECT_TRUE(adapter->reverse());
    auto source = platform::make<platform::Object>();
    adapter->setScratchingRateDelegate(source);
    EXPECT_EQ(deck().scratchingRateDelegate(), source);
    // Taken off again while source is still alive, so the deck does not keep a delegate that ends
    // with this test.
    adapter->setScratchingRateDelegate(nullptr);
}

}  // namespace
