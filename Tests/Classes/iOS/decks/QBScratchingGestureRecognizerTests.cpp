/*
 * Checks how finger movement becomes scratching, in two halves. The first injects touches into a
 * window, lets a recogniser on a strip interpret them, and compares what its delegate heard. The
 * second calls the handler directly and looks at the scratching controller of deck 1's node, the
 * haptic records and the application's modifier. That second half works on shared models, so its
 * fixture loads a track before each test and ends any scratch and empties the decks afterwards.
 */
#include "Classes/iOS/decks/QBHorizontalScratchingGestureRecognizer.h"
#include "Classes/iOS/decks/QBScratchingGestureRecognizer.h"
#include "Classes/iOS/decks/QBUIScratchingHandler.h"
#include "Classes/iOS/decks/QBVerticalScratchingGestureRecognizer.h"

#include "Classes/decks/QBScratchingController.h"
#include "Classes/decks/Turntable.h"
#include "Classes/midi/QBMidiApplication.h"
#include "Classes/midi/QBMidiModel.h"
#include "Classes/midi/QBMidiTurntable.h"
#include "Classes/model/DJModel.h"
#include "Classes/decks/DeckTestTrack.h"
#include "Classes/decks/Song.h"
#include "Support/GuiApplicationSuite.h"
#include "Support/SharedDecks.h"

#include "Platform/UI/HapticSink.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace scratchingrecognizertests {

using platform::make;
using platform::Point;
using platform::TouchPhase;

/// What a screen's controller hears from a recogniser, in order.
class ScratchLog : public platform::Object, public QBScratchingGestureRecognizerDelegate {
public:
    std::vector<std::string> events;
    // Kept apart from the events, so a test can compare the sizes of the moves without listing
    // them among the begins and ends.
    std::vector<float> amounts;
    void scratchingBegan(QBScratchingGestureRecognizer&) override { events.push_back("began"); }
    void scratchingMovedByAngle(QBScratchingGestureRecognizer&, float amount) override { amounts.push_back(amount); }
    void scratchingEnded(QBScratchingGestureRecognizer&) override { events.push_back("ended"); }
    void scratchingChangedMultitouch(QBScratchingGestureRecognizer&, bool multitouch) override
    {
        events.push_back(multitouch ? "second down" : "second up");
    }
};

class ScratchingRecognizerTest : public qbtest::GuiApplicationSuite {
protected:
    ScratchingRecognizerTest() { window->addSubview(strip); }
    void attach(const platform::Ref<QBScratchingGestureRecognizer>& recognizer)
    {
        recognizer_ = recognizer;
        platform::GestureRecognizer::addToView(recognizer, *strip);
    }
    // Positions are in window coordinates. The clock advances before each touch, so time stamps
    // keep rising across fingers and gestures.
    void touch(int finger, TouchPhase phase, Point at) { window->injectTouch(finger, phase, at, clock += 0.01); }
    /// One finger down at `from`, through `steps`, and up.
    void drag(Point from, const std::vector<Point>& steps)
    {
        touch(0, TouchPhase::began, from);
        for (const Point step : steps) touch(0, TouchPhase::moved, step);
        // Lifts where the finger last was, so the lift itself adds no movement.
        touch(0, TouchPhase::ended, steps.empty() ? from : steps.back());
    }

    platform::Ref<platform::Window> window = make<platform::Window>(platform::Rect{0, 0, 800, 400});
    // Lies at y 100 to 300 of the window, which puts its centre at (400, 200), where the drags
    // below begin.
    platform::Ref<platform::View> strip = make<platform::View>(platform::Rect{0, 100, 800, 200});
    platform::Ref<ScratchLog> log = make<ScratchLog>();
    platform::Ref<QBScratchingGestureRecognizer> recognizer_;
    double clock = 1.0;
};

// Left and up count as positive, so 400 to 390 gives 5 and 400 to 404 gives -2. In the steep case
// the finger goes up 10 and then 2, for 5 and 1; the next step is 20 right against 1 down, which
// switches the same gesture to horizontal and gives -10. A gesture that reports no movement still
// begins and ends.
TEST_F(ScratchingRecognizerTest, EachKindReadsTheDirectionItShouldAndReportsHalfThePointsMoved)
{
    struct Case {
        const char* what;
        std::function<platform::Ref<QBScratchingGestureRecognizer>(ScratchLog*)> make;
        std::vector<Point> steps;
        std::vector<float> amounts;
    };
    const std::vector<Case> cases{
        {"a strip dragged 10 points left", [](ScratchLog* d) { return make<QBHorizontalScratchingGestureRecognizer>(d); },
         {{390, 200}}, {5.0f}},
        {"a strip dragged right, then down", [](ScratchLog* d) { return make<QBHorizontalScratchingGestureRecognizer>(d); },
         {{404, 200}, {404, 230}}, {-2.0f}},
        {"a vertical one ignores left and right", [](ScratchLog* d) { return make<QBVerticalScratchingGestureRecognizer>(d); },
         {{360, 200}, {360, 190}}, {5.0f}},
        {"undecided: small steps say nothing", [](ScratchLog* d) { return make<QBScratchingGestureRecognizer>(d); },
         {{402, 202}, {404, 204}}, {}},
        {"undecided: a steep move is vertical, a flat one then horizontal",
         [](ScratchLog* d) { return make<QBScratchingGestureRecognizer>(d); }, {{401, 190}, {401, 188}, {421, 189}}, {5.0f, 1.0f, -10.0f}},
        {"undecided: a diagonal keeps it undecided", [](ScratchLog* d) { return make<QBScratchingGestureRecognizer>(d); },
         {{410, 210}}, {}},
    };
    for (const Case& each : cases) {
        log->amounts.clear();
        log->events.clear();
        auto recognizer = each.make(log.get());
        attach(recognizer);
        drag({400, 200}, each.steps);
        EXPECT_EQ(log->amounts, each.amounts) << each.what;
        EXPECT_EQ(log->events, (std::vector<std::string>{"began", "ended"})) << each.what;
        // Each case has its own recogniser; taking it off the strip keeps it from hearing the next
        // case's touches and writing to the same log.
        recognizer->removeFromView();
    }
}

// The direction lasts as long as the gesture: 20 points straight up make it vertical, and lifting
// the finger returns both the direction and the state to their starting values.
TEST_F(ScratchingRecognizerTest, ADirectionReadInOneGestureIsForgottenForTheNext)
{
    attach(make<QBScratchingGestureRecognizer>(log.get()));
    touch(0, TouchPhase::began, {400, 200});
    touch(0, TouchPhase::moved, {400, 180});
    EXPECT_EQ(recognizer_->scratchingDirection(), QBScratchingGestureRecognizer::vertical);
    EXPECT_EQ(recognizer_->state(), platform::GestureRecognizerState::changed);
    touch(0, TouchPhase::ended, {400, 180});
    EXPECT_EQ(recognizer_->scratchingDirection(), QBScratchingGestureRecognizer::undecided);
    EXPECT_EQ(recognizer_->state(), platform::GestureRecognizerState::possible);
}

// The finger crosses from just above the centre's right-hand side to just below it, so the angle
// goes from a little under 360 to a little over 0. Subtracting those directly would give nearly a
// full turn backwards; the step has to come out small and positive.
TEST_F(ScratchingRecognizerTest, TurningRoundTheCentrePastTheZeroLineReportsASmallStep)
{
    attach(make<QBScratchingGestureRecognizer>(log.get()));
    recognizer_->setScratchingDirection(QBScratchingGestureRecognizer::rotary);
    // The strip's centre is (400, 200) of an 800 x 400 window: (0.5, 0.5) normalised.
    touch(0, TouchPhase::began, {500, 199.5});
    touch(0, TouchPhase::moved, {500, 200.5});
    // Asserted, not just expected, because the next lines read the first element.
    ASSERT_EQ(log->amounts.size(), 1u);
    EXPECT_GT(log->amounts[0], 0.0f);
    EXPECT_LT(log->amounts[0], 2.0f);
    EXPECT_DOUBLE_EQ(recognizer_->centerPoint().x, 0.5);
    touch(0, TouchPhase::ended, {500, 200.5});
}

// When the first finger lifts, the log shows the modifier released and the scratch ended before a
// new one begins with the remaining finger. Its movement counts from its own place, so 600 to 590
// gives 5 and there is no jump from the first finger's 400.
TEST_F(ScratchingRecognizerTest, ASecondFingerIsTheModifierAndTakesOverWhenTheFirstLifts)
{
    attach(make<QBHorizontalScratchingGestureRecognizer>(log.get()));
    touch(0, TouchPhase::began, {400, 200});
    touch(1, TouchPhase::began, {600, 200});
    EXPECT_EQ(recognizer_->secondTouch()->locationInView(nullptr).x, 600.0);
    touch(0, TouchPhase::ended, {400, 200});
    touch(1, TouchPhase::moved, {590, 200});
    touch(1, TouchPhase::ended, {590, 200});
    EXPECT_EQ(log->events, (std::vector<std::string>{"began", "second down", "second up", "ended", "began", "ended"}));
    EXPECT_EQ(log->amounts, std::vector<float>{5.0f});
    EXPECT_EQ(recognizer_->state(), platform::GestureRecognizerState::possible);
    EXPECT_FALSE(recognizer_->scratchingTouch());
}

/// The deck node of the shared model's deck 1, where every handler event goes.
class ScratchingHandlerTest : public qbtest::GuiApplicationSuite {
protected:
    ScratchingHandlerTest()
    {
        platform::HapticSink::shared().startRecording();
        deck().setSongTrack(make<qbtest::DeckTestTrack>());
        deck().song()->setDuration(60.0f);
        deck().song()->setLoadingSuccess(true);
    }
    // A failed check can leave a scratch running on the shared node, so it is ended here, before
    // the decks are emptied.
    ~ScratchingHandlerTest() override
    {
        if (node().scratchingController().isScratching()) node().scratchingController().endScratching();
        platform::HapticSink::shared().stopRecording();
        qbtest::emptySharedDecks();
    }
    Turntable& deck() { return *DJModel::sharedDJModel().turntableNumber(1); }
    QBMidiTurntable& node() { return *QBMidiModel::applicationMidiModel().midiTurntableNumber(1); }

    platform::Ref<QBUIScratchingHandler> handler = make<QBUIScratchingHandler>(QBUIScratchingHandler::rotaryScratching);
};

// The deck callback is not asked for a move outside a scratch; start, move and end then bring the
// count to 3. The start position stays at 350 while the last position follows the hand to 10.
TEST_F(ScratchingHandlerTest, PositionsStartMoveAndEndAScratchOnTheDecksNode)
{
    int lookUps = 0;
    handler->turntableCallback = [&](QBUIScratchingHandler&) { ++lookUps; };
    handler->setTurntable(deck());
    EXPECT_EQ(handler->turntableNumber(), 1);
    handler->moveToPosition(30.0);   // not scratching: nothing
    EXPECT_EQ(lookUps, 0);
    handler->startAtPosition(350.0);
    EXPECT_TRUE(handler->isScratching());
    EXPECT_TRUE(node().scratchingController().isScratching());
    handler->moveToPosition(10.0);   // 20 degrees on, across the zero line
    EXPECT_DOUBLE_EQ(handler->lastPosition(), 10.0);
    EXPECT_DOUBLE_EQ(handler->startPosition(), 350.0);
    handler->end();
    EXPECT_FALSE(handler->isScratching());
    EXPECT_FALSE(node().scratchingController().isScratching());
    EXPECT_EQ(lookUps, 3);
}

TEST_F(ScratchingHandlerTest, AFullForcePressMarksTheStartCueOnceUntilTheForceDropsAndTheHandMoves)
{
    handler->startAtPosition(0.0);
    const auto force = [](double value) { return QBUIScratchingHandler::TouchSample{0, 0, 0, value}; };
    struct Step {
        double position, force;
        // A running total, since the haptic records are not cleared between steps.
        std::size_t feedbackSoFar;
    };
    const std::vector<Step> steps{{5.0, 0.5, 0}, {6.0, 1.0, 1}, {9.0, 1.0, 1}, {9.5, 0.4, 1},
                                  {6.5, 1.0, 1},    // back within a point of where it fired
                                  {7.0, 0.2, 1}, {12.0, 1.0, 2}};
    for (const Step& step : steps) {
        handler->moveToPositionWithTouch(step.position, force(step.force));
        EXPECT_EQ(platform::HapticSink::shared().records().size(), step.feedbackSoFar) << step.position;
    }
    EXPECT_DOUBLE_EQ(handler->lastForceTouchTriggerPosition(), 12.0);
    EXPECT_DOUBLE_EQ(handler->lastTouchForce(), 1.0);
    handler->end();
}

// With no callback set, both questions are answered yes. Once set, the callback decides: a limit
// of 5 turns position 3 down and lets 6 through.
TEST_F(ScratchingHandlerTest, ItsQuestionsAreAnsweredByItsBlocksOrYes)
{
    auto recognizer = make<QBHorizontalScratchingGestureRecognizer>(handler.get());
    auto touch = make<platform::Touch>();
    EXPECT_TRUE(handler->gestureRecognizerShouldBeginAtPosition(*recognizer, 3.0));
    EXPECT_TRUE(handler->gestureRecognizerShouldReceiveTouch(*recognizer, *touch));
    handler->gestureRecognizerShouldBeginCallback = [](QBUIScratchingHandler&, double position) { return position > 5.0; };
    handler->gestureRecognizerShouldReceiveTouchCallback = [](QBUIScratchingHandler&, platform::Touch&) { return false; };
    EXPECT_FALSE(handler->gestureRecognizerShouldBeginAtPosition(*recognizer, 3.0));
    EXPECT_TRUE(handler->gestureRecognizerShouldBeginAtPosition(*recognizer, 6.0));
    EXPECT_FALSE(handler->gestureRecognizerShouldReceiveTouch(*recognizer, *touch));
    // A second finger on a recogniser it drives holds the application's modifier.
    handler->scratchingChangedMultitouch(*recognizer, true);
    EXPECT_TRUE(QBMidiModel::applicationMidiModel().application().modifier());
    // The modifier belongs to the shared application model, so the release has to be sent as well,
    // or it would stay held.
    handler->scratchingChangedMultitouch(*recognizer, false);
    EXPECT_FALSE(QBMidiModel::applicationMidiModel().application().modifier());
}

}  // namespace scratchingrecognizertests
