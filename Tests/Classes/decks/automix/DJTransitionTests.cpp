/*
 * Tests the basic crossfade, a timed ramp of the master crossfader to the left, the middle or the
 * right. A ramp to one side starts the deck there, and with auto-sync on it first asks a sync
 * engine whether that deck can be synced. Reaching the target and being stopped early post
 * different notifications, both with the ramp's direction. The fixture wires one transition to two
 * loaded decks, a sync engine that records its calls and a list of the notifications, and a manual
 * clock moves the ramps.
 */
#include "Classes/decks/automix/DJTransition.h"

#include "Classes/core/DJAnimation.h"
#include "Classes/decks/Song.h"
#include "Classes/decks/Turntable.h"
#include "Classes/decks/DeckTestModel.h"
#include "Classes/decks/DeckTestTrack.h"

#include "Platform/Foundation/ManualClock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/RunLoopDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

/// A sync engine that records what the transition asked.
class RecordingSync : public platform::Object, public DeckSyncing {
public:
    // Keeps the range it was asked about and answers with allow, so a test can play either a
    // willing or a refusing engine.
    bool canSyncTurntable(Turntable&, float minTempo, float maxTempo) override
    {
        asked = true;
        askedMin = minTempo;
        askedMax = maxTempo;
        return allow;
    }
    void syncTurntable(Turntable& deck) override { synced.push_back(deck.turntableNumber()); }

    bool allow = true;
    bool asked = false;
    float askedMin = 0.0f;
    float askedMax = 0.0f;
    std::vector<std::int32_t> synced;
};

class DJTransitionTest : public ::testing::Test {
protected:
    DJTransitionTest()
    {
        for (Turntable* deck : {model->deck1.get(), model->deck2.get()}) {
            deck->setSongTrack(platform::make<qbtest::DeckTestTrack>());
            deck->song()->setDuration(100.0f);
            deck->song()->setLoadingSuccess(true);
        }
        transition->setModel(model.get());
        transition->setSyncEngine(sync.get());
        // Turns each notice of this transition into "name:direction", so a test can compare order
        // and direction together.
        notifications = platform::NotificationCenter::defaultCenter().addObserver(
            "", transition.get(), [this](const platform::Notification& n) {
                posted.push_back(n.name + ":" + n.userInfo.at(DJTransition::kDirectionKey).toString());
            });
    }
    ~DJTransitionTest() override { transition->stopTransition(); }   // a running ramp holds the model
    float crossfade() const { return model->mixer->masterCrossfade(); }

    platform::RunLoopDriver driver{platform::RunLoop::main(), std::make_shared<platform::ManualClock>()};
    platform::Ref<qbtest::DeckTestModel> model = qbtest::DeckTestModel::withTwoDecks();
    platform::Ref<DJTransition> transition = DJTransition::transitionWithDuration(3.0);
    platform::Ref<RecordingSync> sync = platform::make<RecordingSync>();
    platform::NotificationCenter::Token notifications;
    std::vector<std::string> posted;
};

// The expected time is 3 s times the distance to the target: 0.5 to 1.0 takes 1.5 s and 0.25 to
// 0.5 takes 0.75 s. A ramp that starts on its target has 0 seconds, and the checks on a running
// animation are skipped.
struct RampCase {
    const char* label;
    float from;
    std::int32_t direction;
    double seconds;
    float to;
    const char* name;
};

class DJTransitionRampTest : public DJTransitionTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(DJTransitionRampTest, RampTakesTheShareOfTheSweepLeft)
{
    const RampCase& c = GetParam();
    model->mixer->setMasterCrossfade(c.from);
    if (c.direction == DJTransition::kLeft) transition->crossfadeLeft();
    else if (c.direction == DJTransition::kRight) transition->crossfadeRight();
    else transition->crossfadeMid();
    EXPECT_EQ(transition->crossfadeDirection(), c.direction);
    if (c.seconds > 0.0) {
        ASSERT_TRUE(transition->animation());
        EXPECT_NEAR(transition->animation()->duration(), c.seconds, 1e-6);
        EXPECT_TRUE(transition->isAnimating());
    }
    driver.runFor(platform::secondsToDuration(c.seconds + 0.1));
    EXPECT_FLOAT_EQ(crossfade(), c.to);
    EXPECT_FALSE(transition->isAnimating());
    EXPECT_FALSE(transition->animation());
    // Exactly one notice is expected, even for midToMid, where nothing had to move.
    EXPECT_EQ(posted, (std::vector<std::string>{std::string("DJTransitionDidEnd:") + c.name}));
}

INSTANTIATE_TEST_SUITE_P(Table, DJTransitionRampTest,
                         ::testing::Values(RampCase{"middleToRight", 0.5f, DJTransition::kRight, 1.5, 1.0f, "right"},
                                           RampCase{"rightToLeft", 1.0f, DJTransition::kLeft, 3.0, 0.0f, "left"},
                                           RampCase{"quarterToMid", 0.25f, DJTransition::kMid, 0.75, 0.5f, "mid"},
                                           RampCase{"midToMid", 0.5f, DJTransition::kMid, 0.0, 0.5f, "mid"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DJTransitionTest, BringsInTheDeckOnThatSide)
{
    transition->crossfadeRight();
    EXPECT_TRUE(model->deck2->isPlaying());
    EXPECT_FALSE(model->deck1->isPlaying());
    // Moving to the middle brings in no further deck: the first one stays stopped.
    transition->crossfadeMid();
    EXPECT_FALSE(model->deck1->isPlaying());
}

TEST_F(DJTransitionTest, ANewRampStopsTheRunningOne)
{
    transition->crossfadeRight();
    driver.runFor(500ms);
    const float reached = crossfade();
    EXPECT_GT(reached, 0.5f);
    transition->crossfadeLeft();
    // The running ramp is stopped before the new one starts, and its notice carries the old
    // direction, right; stopping the second one posts left.
    EXPECT_EQ(posted, (std::vector<std::string>{"DJTransitionDidSop:right"}));
    ASSERT_TRUE(transition->animation());
    // The way back is measured from where the first ramp was cut off. From a start at 0.5, 500 ms
    // of a 3 s sweep reach about 0.667, so the return takes about 2 s.
    EXPECT_NEAR(transition->animation()->duration(), 3.0 * reached, 1e-4);
    transition->stopTransition();
    EXPECT_EQ(posted.back(), "DJTransitionDidSop:left");
    EXPECT_FALSE(transition->isAnimating());
}

TEST_F(DJTransitionTest, AutoSyncAsksWithinTheTempoRange)
{
    transition->setShouldAutoSyncOnTransition(true);
    transition->crossfadeLeft();
    EXPECT_TRUE(sync->asked);
    // The limits come from the incoming deck's own tempo effect, and crossfading left brings in
    // deck 1.
    EXPECT_FLOAT_EQ(sync->askedMin, model->deck1->valueForKeyPath("effects.tempo.minValue").toFloat());
    EXPECT_FLOAT_EQ(sync->askedMax, model->deck1->valueForKeyPath("effects.tempo.maxValue").toFloat());
    EXPECT_EQ(sync->synced, (std::vector<std::int32_t>{1}));
}

TEST_F(DJTransitionTest, DeckAlreadySyncingIsOnlyStarted)
{
    transition->setShouldAutoSyncOnTransition(true);
    // With sync mode on beforehand the engine is not consulted at all, unlike a refused sync,
    // where it is asked and then syncs nothing.
    model->deck1->setSyncMode(true);
    transition->crossfadeLeft();
    EXPECT_TRUE(model->deck1->isPlaying());
    EXPECT_FALSE(sync->asked);
}

TEST_F(DJTransitionTest, RefusedSyncDoesNotSync)
{
    transition->setShouldAutoSyncOnTransition(true);
    sync->allow = false;
    transition->crossfadeRight();
    EXPECT_TRUE(sync->asked);
    EXPECT_TRUE(sync->synced.empty());
}

TEST_F(DJTransitionTest, ReportsTheDecksProtection)
{
    EXPECT_FALSE(transition->isLeftSongProtected());
    // The mark is read from the track on the deck: the plain track on the left reads as
    // unprotected, the marked one on the right as protected.
    auto track = platform::make<qbtest::DeckTestTrack>();
    track->setAttribute("Protected", platform::Value(true));
    model->deck2->setSongTrack(track);
    EXPECT_TRUE(transition->isRightSongProtected());
}

}  // namespace
