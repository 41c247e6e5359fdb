/*
 * Runs the concrete deck transitions on two loaded 100 s decks, the first one playing, and checks
 * what they do to the decks besides moving a crossfader. Time comes from a manual clock that the
 * driver advances, so a test can stop a 3 s transition at a chosen point and read the decks there.
 * make() hands a transition the model and records it, and the fixture's destructor stops what was
 * recorded. The last test stands apart: it checks which transition class name the ramp controller
 * reports.
 */
#include "Classes/core/DJAnimation.h"
#include "Classes/decks/automix/DJBackspinTransition.h"
#include "Classes/decks/automix/DJEQTransition.h"
#include "Classes/decks/automix/DJEchoTransition.h"
#include "Classes/decks/automix/DJRandomTransition.h"
#include "Classes/decks/automix/DJReverseTransition.h"
#include "Classes/decks/automix/DJSlowDownTransition.h"
#include "Classes/decks/automix/QBRampController.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/automix/VJVideoTransition.h"
#include "Classes/effects/FX.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestSettings.h"
#include "Classes/decks/DeckTestTrack.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using platform::Ref;

class DJTransitionSubclassTest : public ::testing::Test {
protected:
    DJTransitionSubclassTest()
    {
        for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
            deck->setSongTrack(platform::make<qbtest::DeckTestTrack>());
            deck->song()->setDuration(100.0f);
            deck->song()->setLoadingSuccess(true);
        }
        model->deck1->setIsPlaying(true);
    }
    ~DJTransitionSubclassTest() override
    {
        // Transitions stop before the decks, so none is still moving a deck that is being halted.
        for (const Ref<DJTransition>& t : made) t->stopTransition();
        for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
            deck->stopSpinningAnimation();
            deck->setIsPlaying(false);
        }
    }
    // The list keeps a reference, so the destructor can stop a transition after the test's own
    // reference is gone. The runs of 3100 ms below pass the 3 s duration by a tenth of a second.
    template <class T>
    Ref<T> make()
    {
        auto transition = platform::make<T>(3.0);
        transition->setModel(model.get());
        made.push_back(transition);
        return transition;
    }
    float value(const char* path) { return model->valueForKeyPath(path).toFloat(); }

    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    std::vector<Ref<DJTransition>> made;
};

TEST_F(DJTransitionSubclassTest, ReverseRunsTheLeavingDeckBackwardsAlongTheSquare)
{
    model->mixer->setMasterCrossfade(0.0f);
    const auto reverse = make<DJReverseTransition>();
    reverse->crossfadeRight();
    EXPECT_TRUE(model->deck1->scratchingMode());
    driver.runFor(1500ms);   // half-way: p² = 0.25
    // Half of 3 s gives p = 0.5, so the speed is -1 - 0.25 × 5 = -2.25; a linear course would give
    // -3.5 and miss the tolerance.
    EXPECT_NEAR(model->deck1->temporarySpeed(), -1.0f - 0.25f * 5.0f, 0.15f);
    driver.runFor(2000ms);
    EXPECT_FALSE(model->deck1->scratchingMode());
    EXPECT_FLOAT_EQ(model->mixer->masterCrossfade(), 1.0f);
}

TEST_F(DJTransitionSubclassTest, EqualiserSwapMovesTheBassFirst)
{
    model->mixer->setMasterCrossfade(0.0f);
    const float low = value("turntable1.effects.lowEQ.currentValue");
    const float lowMin = value("turntable1.effects.lowEQ.minValue");
    const float mid = value("turntable1.effects.midEQ.currentValue");
    const auto swap = make<DJEQTransition>();
    swap->crossfadeRight();
    driver.runFor(300ms);   // 10 % of the run
    // At a tenth of the run the bass of both decks is half-way between its normal and lowest
    // value, one falling and one rising. The tolerance is a tenth of that range; the added 0.001
    // keeps it above zero if the range is empty.
    EXPECT_NEAR(value("turntable1.effects.lowEQ.currentValue"), (low + lowMin) / 2.0f, 0.1f * std::abs(low - lowMin) + 1e-3f);
    EXPECT_FLOAT_EQ(value("turntable1.effects.midEQ.currentValue"), mid);
    EXPECT_NEAR(value("turntable2.effects.lowEQ.currentValue"), (low + lowMin) / 2.0f, 0.1f * std::abs(low - lowMin) + 1e-3f);
    driver.runFor(3000ms);
    // The leaving deck's bands come back, the incoming deck's stand where they began.
    EXPECT_FLOAT_EQ(value("turntable1.effects.lowEQ.currentValue"), low);
    // Compared with the first deck's starting value, so both decks must begin with the same bass.
    EXPECT_FLOAT_EQ(value("turntable2.effects.lowEQ.currentValue"), low);
}

// Both echoes run at once, and each deck number has its own pending switch-off; a single shared
// one would leave a deck with its echo on.
TEST_F(DJTransitionSubclassTest, EachDeckHasItsOwnEchoSwitchOff)
{
    DJEchoTransition::applyEchoTransitionFxOnTurntable(*model->deck1, true);
    model->deck2->setIsPlaying(true);
    DJEchoTransition::applyEchoTransitionFxOnTurntable(*model->deck2, true);
    EXPECT_TRUE(model->deck1->optionalFx()->enabled());
    EXPECT_TRUE(DJEchoTransition::hasPendingSwitchOff(1));
    EXPECT_TRUE(DJEchoTransition::hasPendingSwitchOff(2));
    driver.runFor(3100ms);
    EXPECT_FALSE(model->deck1->optionalFx()->enabled());
    EXPECT_FALSE(model->deck2->optionalFx()->enabled());
}

TEST_F(DJTransitionSubclassTest, EchoTransitionSwitchesTheEchoOffAtTheEnd)
{
    model->mixer->setMasterCrossfade(0.0f);
    const auto echo = make<DJEchoTransition>();
    echo->crossfadeRight();
    EXPECT_TRUE(model->deck1->optionalFx()->enabled());
    EXPECT_EQ(model->deck1->optionalFx()->type(), "BCDelay");
    driver.runFor(3100ms);
    EXPECT_FALSE(model->deck1->optionalFx()->enabled());
}

TEST_F(DJTransitionSubclassTest, BackspinStoppedHalfWayStopsTheSpin)
{
    model->mixer->setMasterCrossfade(0.0f);
    const auto spin = make<DJBackspinTransition>();
    spin->crossfadeRight();
    EXPECT_TRUE(model->deck1->spinningAnimation());
    driver.runFor(1000ms);
    // Reversing at 1 s of 3 replaces the running transition; the spin must be gone at once, with
    // no turn of the clock in between.
    spin->crossfadeLeft();
    EXPECT_FALSE(model->deck1->spinningAnimation());
}

TEST_F(DJTransitionSubclassTest, RandomNeverPicksItselfAndPassesTheOptionOn)
{
    const auto random = make<DJRandomTransition>();
    random->setShouldAutoSyncOnTransition(true);
    // The pick is random, so one round could pass by luck; the crossfader is put back to 0 before
    // each of the 20.
    for (int i = 0; i < 20; ++i) {
        model->mixer->setMasterCrossfade(0.0f);
        random->crossfadeRight();
        ASSERT_TRUE(random->currentTransition());
        EXPECT_NE(random->currentTransition()->className(), "DJRandomTransition");
        EXPECT_TRUE(random->currentTransition()->shouldAutoSyncOnTransition());
        EXPECT_EQ(random->crossfadeDirection(), DJTransition::kRight);
        random->stopTransition();
        EXPECT_FALSE(random->isAnimating());
    }
}

TEST_F(DJTransitionSubclassTest, VideoTransitionMovesOnlyTheVideoCrossfader)
{
    model->mixer->setMasterCrossfade(0.5f);
    const auto video = make<VJVideoTransition>();
    // Setting the option has no effect on this transition: it still reads false.
    video->setShouldAutoSyncOnTransition(true);
    EXPECT_FALSE(video->shouldAutoSyncOnTransition());
    video->crossfadeRight();
    driver.runFor(2000ms);
    EXPECT_FLOAT_EQ(model->mixer->masterVideoCrossfade(), 1.0f);
    EXPECT_TRUE(model->deck2->isPlaying());
}

// The mark on the track keeps the slow-down off the leaving deck, which plays on, while the
// crossfade itself still completes.
TEST_F(DJTransitionSubclassTest, AProtectedLeavingSongIsLeftAlone)
{
    model->deck1->songTrack()->setObjectForKey(platform::Value(true), "Protected");
    model->mixer->setMasterCrossfade(0.0f);
    const auto slow = make<DJSlowDownTransition>();
    slow->crossfadeRight();
    driver.runFor(3100ms);
    EXPECT_TRUE(model->deck1->isPlaying());
    EXPECT_FLOAT_EQ(model->mixer->masterCrossfade(), 1.0f);
}

TEST(QBRampControllerNamesTest, TheEqualiserSwapIsChosenByItsClassName)
{
    // Supplies the name while the controller has been given none of its own; a name set on the
    // controller afterwards wins.
    qbtest::SettingsScope settings{{{"DJTransitionName", platform::Value("DJEQTransition")}}};
    const auto ramp = platform::make<QBRampController>();
    EXPECT_EQ(ramp->transitionClassName(), "DJEQTransition");
    ramp->setTransitionClassName("DJSlowDownTransition");
    EXPECT_EQ(ramp->transitionClassName(), "DJSlowDownTransition");
}

}  // namespace
