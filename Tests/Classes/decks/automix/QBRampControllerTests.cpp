/*
 * Exercises the automatic crossfade between two decks: starting, reversing and stopping a ramp,
 * choosing its transition and reading its settings. The fixture builds a controller on a two-deck
 * test model, and the run loop driver moves a manual clock, so a ramp of seconds is played through
 * by runFor. Settings are written to the standard defaults, which all tests in the process share,
 * so the fixture clears them again at the end. The cycling cases are driven by a table of a
 * starting name, a direction and the expected name.
 */
#include "Classes/decks/automix/QBRampController.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/decks/automix/DJTransition.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::Value;
using namespace std::chrono_literals;

class QBRampControllerTest : public ::testing::Test {
protected:
    QBRampControllerTest()
    {
        controller->setModel(model.get());
        // Both decks get a track marked as loaded, because the ramp tests expect deck 2 to start
        // playing as soon as the fader heads its way.
        for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
            deck->setSongTrack(platform::make<qbtest::DeckTestTrack>());
            deck->song()->setLoadingSuccess(true);
        }
    }
    ~QBRampControllerTest() override
    {
        controller->stopRamping();   // a running ramp holds the model
        auto& defaults = platform::Defaults::standard();
        // The defaults outlive the fixture, so a key left behind would change the starting values
        // that the next test expects, such as the three seconds.
        for (const char* key : {"DJTransitionName", "DJAutomaticCrossfadeDuration", "DJAutoSyncOnTransition"})
            defaults.removeObjectForKey(key);
    }

    // Declared first and so destroyed last: the controller and the model go away while the driver
    // still stands.
    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<QBRampController> controller = platform::make<QBRampController>();
};

TEST_F(QBRampControllerTest, StartsWithTheBaseTransitionAndThreeSeconds)
{
    EXPECT_EQ(controller->transitionClassName(), "DJTransition");
    EXPECT_FLOAT_EQ(controller->crossfadeDuration(), 3.0f);
    EXPECT_FALSE(controller->isRamping());
}

TEST_F(QBRampControllerTest, RightRampFromTheMiddleTakesHalfTheTime)
{
    controller->crossfadeRight();
    ASSERT_TRUE(controller->isRamping());
    // The fader starts in the middle and has half of its way to go, so the ramp gets half of the
    // full duration: 0.5 * 3.0 s = 1.5 s.
    EXPECT_NEAR(controller->transition()->animation()->duration(), 1.5, 1e-6);
    EXPECT_TRUE(model->deck2->isPlaying());
    // 100 ms more than the ramp needs, so the end position and the stop are both reached.
    driver.runFor(1600ms);
    EXPECT_FLOAT_EQ(model->mixer->masterCrossfade(), 1.0f);
    EXPECT_FALSE(controller->isRamping());
}

// With no distance to cover, no ramp starts and the target deck is not started either. Both ends
// are tried.
TEST_F(QBRampControllerTest, RampToWhereTheFaderStandsDoesNothing)
{
    model->mixer->setMasterCrossfade(1.0f);
    controller->crossfadeRight();
    EXPECT_FALSE(controller->isRamping());
    EXPECT_FALSE(model->deck2->isPlaying());
    model->mixer->setMasterCrossfade(0.0f);
    controller->crossfadeLeft();
    EXPECT_FALSE(controller->isRamping());
}

TEST_F(QBRampControllerTest, PressingTheSameDirectionAgainKeepsTheRamp)
{
    controller->crossfadeRight();
    // Keeping the animation object shows whether a later press reused the ramp or built a new one,
    // which the direction alone could not tell.
    const platform::Ref<DJAnimation> first = controller->transition()->animation();
    driver.runFor(300ms);
    controller->crossfadeRight();
    EXPECT_EQ(controller->transition()->animation(), first);
    controller->crossfadeLeft();   // the other way reverses from where it stands
    EXPECT_NE(controller->transition()->animation(), first);
    EXPECT_EQ(controller->transition()->crossfadeDirection(), DJTransition::kLeft);
    controller->stopRamping();
    EXPECT_FALSE(controller->isRamping());
}

TEST_F(QBRampControllerTest, SettingsReachTheTransition)
{
    auto& defaults = platform::Defaults::standard();
    // No call on the controller follows the write: the new value must show up in it at once,
    // without the run loop being driven.
    defaults.setFloatForKey(5.0f, "DJAutomaticCrossfadeDuration");
    EXPECT_FLOAT_EQ(controller->crossfadeDuration(), 5.0f);
    defaults.setBoolForKey(true, "DJAutoSyncOnTransition");
    EXPECT_TRUE(controller->transition()->shouldAutoSyncOnTransition());
}

TEST_F(QBRampControllerTest, UnknownTransitionNameKeepsTheCurrentOne)
{
    const platform::Ref<DJTransition> before = controller->transition();
    // The capture has to exist before the default is written, since the message is logged during
    // that write.
    const platform::LogCapture log;
    platform::Defaults::standard().setObjectForKey(Value("NoSuchTransition"), "DJTransitionName");
    EXPECT_TRUE(log.contains("No transition class named NoSuchTransition found"));
    EXPECT_EQ(controller->transition(), before);
    controller->setTransitionClassName("QBRampController");   // a class, but not a transition
    EXPECT_EQ(controller->transition(), before);
}

// One step through the list of transitions: where it starts, whether it goes forward (next) or
// back, and where it must end.
struct CycleCase {
    const char* label;
    const char* from;
    bool next;
    const char* to;
};

class QBRampControllerCycleTest : public QBRampControllerTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(QBRampControllerCycleTest, CyclesThroughTheOfferedTransitions)
{
    const CycleCase& c = GetParam();
    const platform::LogCapture log;   // the names without a class are logged
    controller->selectNewTransition(c.from);
    controller->selectTransition(c.next);
    EXPECT_EQ(controller->currentSelectedTransition(), c.to);
}

// The list begins with DJTransition, DJBackspinTransition and DJEchoTransition and ends with
// DJRandomTransition. Two rows step inside it, from index 0 to 1 and from 2 to 1, and two cross
// its ends. The labels become test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, QBRampControllerCycleTest,
                         ::testing::Values(CycleCase{"nextWraps", "DJRandomTransition", true, "DJTransition"},
                                           CycleCase{"previousWraps", "DJTransition", false, "DJRandomTransition"},
                                           CycleCase{"next", "DJTransition", true, "DJBackspinTransition"},
                                           CycleCase{"previous", "DJEchoTransition", false, "DJBackspinTransition"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(QBRampControllerTest, SelectedNameOutsideTheListIsLoggedWhenCycling)
{
    const platform::LogCapture log;
    // Selecting accepts a name that is not in the list. The step then finds no index to start from
    // (-1), logs that and leaves the selection as it was.
    controller->selectNewTransition("Elsewhere");
    controller->selectNextTransition();
    EXPECT_TRUE(log.contains("transition no found"));
    EXPECT_EQ(controller->currentSelectedTransition(), "Elsewhere");
    EXPECT_EQ(QBRampController::indexOfTransition("Elsewhere"), -1);
    EXPECT_EQ(QBRampController::indexOfTransition("DJEchoTransition"), 2);
}

TEST_F(QBRampControllerTest, OffersOneLocalisedNamePerTransition)
{
    const platform::LogCapture log;   // a missing strings table is logged once
    EXPECT_EQ(controller->availableTransitionNamesLocalized().size(), QBRampController::availableTransitions().size());
}

}  // namespace
