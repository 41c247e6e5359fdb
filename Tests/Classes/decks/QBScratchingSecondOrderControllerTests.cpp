/*
 * Drives the scratching controller through a simulated render loop and checks the rates, states
 * and deck changes that result. The fixture ties three things together: hand events go into the
 * controller, the rate it answers moves the deck's heard position, and that position is handed
 * back on the next cycle. Time comes from the fake deck's clock, which moves on by one buffer
 * length per cycle, so durations are exact and do not depend on the machine. The end of a jog
 * scratch is the exception: there the test also waits on the main loop for a timer.
 */
#include "Classes/decks/QBScratchingSecondOrderController.h"

#include "FakeScratchable.h"

#include <gtest/gtest.h>

#include "Support/MainLoopWaiter.h"

#include <cmath>

namespace {

using qbtest::FakeScratchable;

// Frames per second. A 128-frame cycle therefore lasts about 2.9 ms, which makes some 344.5 cycles
// per second.
constexpr double kRate = 44100.0;

// A controller over a fake deck, pulled by hand as the resampler would, cycle by cycle; the
// deck's heard position follows the rates it answers.
class ScratchingTest : public ::testing::Test {
protected:
    explicit ScratchingTest(platform::ValueDictionary userInfo = {})
        : controller(platform::make<QBScratchingSecondOrderController>(deck, userInfo))
    {
        // From here on the controller sees time pass only when a test advances the fake clock.
        controller->setClock(&FakeScratchable::clock);
    }
    // The controller installs itself as the deck's delegate, so that Ref is dropped here; the deck
    // then no longer holds the controller when the members are released.
    ~ScratchingTest() override { deck->delegate = nullptr; }

    float cycle(float rate = 1.0f, std::uint32_t frames = 128)
    {
        // The controller gets the position heard before this cycle; the position moves only
        // afterwards, by the rate just answered. A rate of -1.5 over 128 frames moves it back by
        // about 4.4 ms, and a rate of 0 leaves it in place.
        const float answer = controller->rateForRenderCycleAtCurrentTimeBufferSize(rate, float(deck->heard), frames);
        deck->heard += answer * frames / kRate;
        // The clock advances by the buffer's real length whatever the rate, so a held or reversed
        // platter still uses up time.
        FakeScratchable::advanceClock(frames / kRate);
        return answer;
    }
    // Moves the hand from `from` at `speed` seconds of track per second for `seconds`, one
    // event per cycle; answers the last rate.
    float moveHand(double from, double speed, double seconds, float deckRate = 1.0f)
    {
        float rate = 0.0f;
        // Rounded down to whole cycles: 0.5 s gives 172. A time shorter than one cycle sends no
        // event and the method answers 0.
        const int cycles = int(seconds * kRate / 128);
        for (int i = 0; i < cycles; ++i) {
            QBScratchingEvent event = QBScratchingEvent::initWithTime(FakeScratchable::clock());
            // The first event lies exactly at `from`. At speed 2 each later one is about 5.8 ms of
            // track further on, and each is delivered before the cycle that should react to it.
            event.position = from + speed * i * 128 / kRate;
            controller->newScratchingEvent(event);
            rate = cycle(deckRate);
        }
        return rate;
    }
    // Cycles until the controller idles or `seconds` have passed; answers the time taken.
    double cyclesUntilIdle(double seconds, float deckRate = 1.0f)
    {
        const double start = FakeScratchable::clock();
        // The time limit keeps a controller that never idles from hanging the test; the result is
        // then about `seconds`, which the callers' comparisons reject.
        while (controller->scratchingStatus() != QBScratchingController::idle &&
               FakeScratchable::clock() - start < seconds)
            cycle(deckRate);
        return FakeScratchable::clock() - start;
    }

    // Must stay declared before the controller: members are initialised in declaration order, and
    // the controller's constructor is given this deck.
    platform::Ref<FakeScratchable> deck = platform::make<FakeScratchable>();
    platform::Ref<QBScratchingSecondOrderController> controller;
};

// The application's control model passes these options.
class ApplicationScratchingTest : public ScratchingTest {
protected:
    ApplicationScratchingTest()
        : ScratchingTest({{"autodetectSpinning", platform::Value(false)},
                          {"rampingSpinningThreshold", platform::Value(0.0f)}})
    {
    }
};

// The first two fields are the inputs, the other three the values expected from the controller.
struct ConstantsCase {
    std::uint32_t frames;
    float reaction;
    float frequency;
    float reactionParameter;
    double omega;
};

class ScratchingConstantsTest : public ScratchingTest, public ::testing::WithParamInterface<ConstantsCase> {};

TEST_P(ScratchingConstantsTest, TheFollowersStiffnessComesFromTheReactionAndTheCycle)
{
    const ConstantsCase c = GetParam();
    cycle(1.0f, c.frames);   // the cycle length is learnt from the render thread
    controller->setReactionParameter(c.reaction);
    EXPECT_NEAR(controller->scratchingUpdateFreq(), c.frequency, 0.01);
    EXPECT_FLOAT_EQ(controller->reactionParameter(), c.reactionParameter);
    // The second constant is 2ω, so half of it is ω itself. For ω = 8.71 the constants are about
    // 17.42 and 75.9.
    EXPECT_NEAR(controller->secondConstant() / 2.0, c.omega, 0.01);
    const double omega = controller->secondConstant() / 2.0;   // critical damping: k0 = ω², k1 = 2ω
    EXPECT_NEAR(controller->firstConstant(), omega * omega, 1e-9);
}

// In these rows ω equals 100 times the reaction parameter divided by the update frequency: 100 ·
// 30 / 344.53 = 8.71. The frequency is 44100 / 128 in the first two rows, but 44100 / 256 for 512
// frames, which is twice the cycle rate.
INSTANTIATE_TEST_SUITE_P(Table, ScratchingConstantsTest,
                         ::testing::Values(ConstantsCase{128, 0.0f, 344.53f, 30.0f, 8.71},
                                           ConstantsCase{128, 1.0f, 344.53f, 150.0f, 43.54},
                                           ConstantsCase{512, 0.0f, 172.27f, 21.0f, 12.19}));

TEST_F(ScratchingTest, AHandRestingOnThePlatterHoldsItStill)
{
    controller->startScratching();
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::handDown);
    EXPECT_TRUE(deck->hand);
    EXPECT_EQ(deck->delegate.get(), controller.get());   // the controller now drives the deck
    // Exactly 0, not merely close to it, so the heard position does not creep while the hand
    // rests.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(cycle(), 0.0f);
}

TEST_F(ScratchingTest, AMovingHandIsFollowedAtItsSpeedAndThePlaybackStaysWithIt)
{
    controller->startScratching();
    const double start = deck->heard;
    moveHand(0.0, -1.5, 0.5);   // backwards, one and a half times real time
    // This cycle has no new event before it, yet the rate must still be that of the hand.
    EXPECT_NEAR(cycle(), -1.5, 0.1);
    // The audio stays with the follower, which trails the hand by the spring's k1·u ÷ k0.
    EXPECT_LT(deck->heard, start - 0.4);
    EXPECT_NEAR(deck->heard, controller->outputPosition(), 0.01);
    // With k0 = ω² and k1 = 2ω this comes to 2u / ω. For example, ω = 8.71 and u = -1.5 give a
    // trail of about -0.34 s, which is why the heard position is not required to have covered the
    // hand's full 0.75 s.
    const double trail = controller->secondConstant() * controller->outputVelocity() / controller->firstConstant();
    EXPECT_NEAR(controller->inputPosition() - controller->outputPosition(), trail, 0.02);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::scratching);
}

TEST_F(ScratchingTest, AHandFasterThanTheLimitIsFollowedAtTheLimit)
{
    controller->startScratching();
    // 12 is well above the limit of 7, so the follower's velocity must settle on the limit itself.
    moveHand(0.0, 12.0, 0.3);
    EXPECT_FLOAT_EQ(std::fabs(float(controller->outputVelocity())), controller->speedLimit());
    EXPECT_FLOAT_EQ(controller->speedLimit(), 7.0f);
}

TEST_F(ApplicationScratchingTest, AJogScratchEndsByItselfAndRampsBackToTheDecksRate)
{
    moveHand(0.0, 3.0, 0.4);   // jog events start the scratch; they never release it
    EXPECT_TRUE(controller->autodetectEndOfScratching());
    EXPECT_NEAR(controller->outputVelocity(), 3.0, 0.2);
    // No more events: 0.1 s later the scratch ends and ramps at 6 per second to the deck's 1.0.
    double waited = 0.0;
    // Stops after one second of fake time at the latest, so a scratch that fails to end shows up
    // in the check on `waited`.
    while (controller->scratchingStatus() == QBScratchingController::scratching && waited < 1.0) {
        cycle();
        waited += 128 / kRate;
    }
    EXPECT_NEAR(waited, 0.1, 0.01);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::ramping);
    EXPECT_FLOAT_EQ(controller->rampingAcceleration(), 6.0f);
    const double velocity = controller->outputVelocity();
    // Ramping from about 3 down to 1 at 6 per second takes about a third of a second. The velocity
    // is read at the start of the ramp, so the expected time follows the real starting value.
    EXPECT_NEAR(cyclesUntilIdle(2.0), (velocity - 1.0) / 6.0, 0.02);
    EXPECT_EQ(cycle(), 1.0f);   // the deck's own rate again
    // The next tick of the end-detection timer lifts the hand.
    EXPECT_TRUE(qbtest::MainLoopWaiter::runUntil([&] { return !deck->hand; }));
}

struct SlowReleaseCase {
    bool autodetectSpinning;
    bool rampOnEnd;
    std::int32_t after;
};

class SlowReleaseTest : public ScratchingTest, public ::testing::WithParamInterface<SlowReleaseCase> {};

TEST_P(SlowReleaseTest, ASlowReleaseEndsAtOnceUnlessItShouldRamp)
{
    controller->setAutodetectSpinning(GetParam().autodetectSpinning);
    controller->setRampOnEndScratching(GetParam().rampOnEnd);
    controller->startScratching();
    moveHand(0.0, 0.05, 0.2);
    // The table applies to slow releases only, so the test stops here if the follower is still too
    // fast for that.
    ASSERT_LT(std::fabs(controller->outputVelocity()), 0.2);
    controller->endScratching();
    EXPECT_EQ(controller->scratchingStatus(), GetParam().after);
    EXPECT_FALSE(deck->hand);   // a touch release lifts the hand at once
}

INSTANTIATE_TEST_SUITE_P(Table, SlowReleaseTest,
                         ::testing::Values(SlowReleaseCase{false, false, QBScratchingController::idle},
                                           SlowReleaseCase{true, false, QBScratchingController::spinning},
                                           SlowReleaseCase{false, true, QBScratchingController::ramping}));

TEST_F(ScratchingTest, AFreeSpinEndsAfterItsTimeoutWithoutEvents)
{
    controller->startScratching();
    moveHand(0.0, 0.05, 0.1);
    controller->endScratching();
    // This fixture passes no options, so a slow release goes into spinning; without that state the
    // timeout below would have nothing to measure.
    ASSERT_EQ(controller->scratchingStatus(), QBScratchingController::spinning);
    EXPECT_TRUE(controller->isSpinning());
    EXPECT_FALSE(controller->isScratching());
    // The deck's clock moves on with each cycle and no event arrives, so the spin runs out after
    // about 0.2 s.
    EXPECT_NEAR(cyclesUntilIdle(1.0), 0.2, 0.01);
}

struct PitchBendCase {
    std::vector<double> positions;   // events 10 ms apart
    double waitAfter;                // seconds from the last event to the cycle asked
    float bend;
};

class PitchBendTest : public ScratchingTest, public ::testing::WithParamInterface<PitchBendCase> {};

TEST_P(PitchBendTest, RecentJogMovesBendTheRate)
{
    for (const double position : GetParam().positions) {
        QBScratchingEvent event = QBScratchingEvent::event();
        event.position = position;
        controller->newPitchBendEvent(event);
        FakeScratchable::advanceClock(0.01);
    }
    // The loop has already moved the clock 10 ms past the last event, so that step is taken off
    // again. A wait of 0 moves the clock back to the last event, and 0.081 adds the remaining
    // 0.071.
    FakeScratchable::advanceClock(GetParam().waitAfter - 0.01);
    EXPECT_NEAR(controller->rateForRenderCycleAtCurrentTimeBufferSize(1.0f, 10.0f, 512), 1.0f + GetParam().bend, 1e-5);
    EXPECT_EQ(deck->delegate.get(), controller.get());
}

// The bend takes the sign of the move but is not proportional to it: 0.1 is 2.5 times 0.04 yet
// bends five times as much. A single event gives no movement to measure, and 81 ms after the last
// event the bend is gone.
INSTANTIATE_TEST_SUITE_P(Table, PitchBendTest,
                         ::testing::Values(PitchBendCase{{0.0, 0.04}, 0.0, 0.02f}, PitchBendCase{{0.0, 0.1}, 0.0, 0.1f},
                                           PitchBendCase{{0.0, -0.1}, 0.0, -0.1f}, PitchBendCase{{0.0}, 0.0, 0.0f},
                                           PitchBendCase{{0.0, 0.1}, 0.081, 0.0f}));

struct HeardJumpCase {
    double jump;
    bool restarts;
};

class HeardJumpTest : public ScratchingTest, public ::testing::WithParamInterface<HeardJumpCase> {};

TEST_P(HeardJumpTest, AHeardJumpBeyondAFifthOfASecondMovesTheFollowerAlong)
{
    controller->startScratching();
    moveHand(0.0, 2.0, 0.3);
    // Read before the jump, and no hand event follows, so a later difference in the input position
    // can only come from the controller's handling of the jump.
    const double target = controller->inputPosition();
    deck->heard += GetParam().jump;   // a loop wrap, say
    cycle();
    // The tolerance of about 0.02 s is one 128-frame cycle at the speed limit of 7, the furthest
    // the heard position can move by itself in that time.
    if (GetParam().restarts) {
        // Moved by the heard position's change since the last cycle: the jump and that cycle's own step.
        EXPECT_NEAR(controller->inputPosition() - target, GetParam().jump, 7.0 * 128 / kRate);
        EXPECT_LT(std::fabs(controller->outputVelocity()), 1.0);   // restarted from 0
    } else {
        // An exact comparison: a small jump must leave the target untouched and the follower
        // running on at nearly the hand's speed.
        EXPECT_EQ(controller->inputPosition(), target);
        EXPECT_GT(controller->outputVelocity(), 1.5);
    }
}

// The cases lie on both sides of 0.2 s and in both directions; 0.15 is left to the ordinary
// position correction.
INSTANTIATE_TEST_SUITE_P(Table, HeardJumpTest,
                         ::testing::Values(HeardJumpCase{-4.0, true}, HeardJumpCase{0.5, true},
                                           HeardJumpCase{0.15, false}));

TEST_F(ScratchingTest, ASteadySpinSpoolsAfterTwoHundredCyclesAndADirectionChangeStopsIt)
{
    controller->startScratching();
    // 0.3 s is 103 cycles, still short of the two hundred; the next move adds about 250 more in
    // the same direction.
    moveHand(0.0, 2.0, 0.3);
    EXPECT_FALSE(controller->isSpooling());
    // Starts close to where the first move ended, so the controller sees one continuous spin and
    // not a jump.
    moveHand(0.6, 2.0, 250 * 128 / kRate);
    EXPECT_TRUE(controller->isSpooling());
    moveHand(1.0, -4.0, 0.2);
    EXPECT_FALSE(controller->isSpooling());
}

TEST_F(ScratchingTest, WhileTheDeckLoopsTheAnswerIsThePureFollowerVelocity)
{
    controller->startScratching();
    moveHand(0.0, 2.0, 0.3);
    deck->loops = true;
    // 0.05 s is below the jump limit of a fifth of a second, so the follower is not restarted and
    // only the correction is under test.
    deck->heard -= 0.05;   // a gap the correction would close
    const float answer = cycle();
    EXPECT_FLOAT_EQ(answer, float(controller->outputVelocity()));
    deck->loops = false;
    // The first gap was left open while looping, so this one adds to it and the audio is now
    // further behind the follower.
    deck->heard -= 0.05;
    EXPECT_GT(cycle(), float(controller->outputVelocity()));   // behind: the correction speeds up
}

TEST_F(ScratchingTest, WithoutASongNothingStartsAndAnUnloadedSongEndsTheScratch)
{
    deck->loaded = false;
    controller->startScratching();
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::idle);
    QBScratchingEvent event = QBScratchingEvent::event();
    controller->newScratchingEvent(event);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::idle);
    EXPECT_FALSE(deck->hand);

    deck->loaded = true;
    controller->startScratching();
    moveHand(0.0, 2.0, 0.2);
    deck->loaded = false;
    // 0.9 differs from the fake deck's own speed of 1, which shows that the rate passed in is
    // handed back unchanged.
    EXPECT_EQ(cycle(0.9f), 0.9f);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::idle);
}

TEST_F(ScratchingTest, ASlipScratchOfAPlayingDeckRunsInSlipModeUntilTheHandLifts)
{
    deck->slipSwitch = true;
    controller->startScratching();
    EXPECT_TRUE(deck->slipMode);
    moveHand(0.0, 2.0, 0.2);
    controller->endScratching();
    // Checked without a cycle in between: the release itself must end slip mode, whatever state
    // the controller goes on to.
    EXPECT_FALSE(deck->slipMode);
    // The slip switch stays on, so the stopped deck is the only difference from the first scratch.
    deck->playing = false;
    controller->startScratching();
    EXPECT_FALSE(deck->slipMode);   // a stopped deck has nothing to slip
}

TEST_F(ScratchingTest, AHandDownDuringARampHoldsThePlatterAndTakesOverFromItsVelocity)
{
    controller->startScratching();
    moveHand(0.0, 4.0, 0.3);
    // A release from about 4 is fast enough to ramp, unlike the slow releases above that end in
    // spinning.
    controller->endScratching();
    ASSERT_EQ(controller->scratchingStatus(), QBScratchingController::ramping);
    cycle();
    controller->startScratching();
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::handDownWhileRamping);
    // Held: the platter slows three times as fast, to a stop.
    const double before = controller->outputVelocity();
    cycle();
    // The ramp's 12 per second is tripled to 36, and one cycle is 1 / 344.5 s, so each held cycle
    // takes about 0.104 off the velocity.
    EXPECT_NEAR(before - controller->outputVelocity(), 3.0 * 12.0 / (kRate / 128), 1e-6);
    // From about 4 the stop takes roughly 40 cycles. The remaining ones show that the velocity
    // stays at 0 and does not run on into reverse.
    for (int i = 0; i < 200; ++i) cycle();
    EXPECT_EQ(controller->outputVelocity(), 0.0);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::handDownWhileRamping);
    // Only movement ends the held state; resting the hand, even at a standstill, does not.
    moveHand(0.0, 1.0, 0.2);
    EXPECT_EQ(controller->scratchingStatus(), QBScratchingController::scratching);
}

}  // namespace
