// The swipe: recognised once a quick stroke went far enough its way; a stroke the other way,
// too far astray, too short or too slow is none; the view under the finger loses it only
// once the swipe is recognised.
#include "Platform/UI/SwipeGestureRecognizer.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"
#include "Support/GuiApplicationSuite.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::make;
using platform::Rect;
using platform::SwipeDirection;
using platform::TouchPhase;

class Swiped : public platform::Object {
public:
    int count = 0;
};

/// A view that counts the touches it was told were cancelled.
class Cancelled : public platform::View {
public:
    using View::View;
    int cancelled = 0;
    void touchesCancelled(const platform::TouchSet&, platform::Event&) override { ++cancelled; }
};

struct Stroke {
    const char* what;
    SwipeDirection direction;
    double dx, dy;
    double seconds;
    bool recognised;
};

class SwipeCases : public qbtest::GuiApplicationSuite, public ::testing::WithParamInterface<Stroke> {};

TEST_P(SwipeCases, RecognisesOnlyAQuickStrokeItsWay)
{
    const Stroke& s = GetParam();
    auto window = make<platform::Window>(Rect{0, 0, 400, 300});
    auto view = make<Cancelled>(Rect{0, 0, 400, 300});
    window->addSubview(view);
    auto swipe = make<platform::SwipeGestureRecognizer>(s.direction);
    auto swiped = make<Swiped>();
    swipe->addTarget(*swiped, [](platform::Object& target, platform::GestureRecognizer& sender) {
        if (sender.state() == platform::GestureRecognizerState::ended) ++static_cast<Swiped&>(target).count;
    });
    platform::GestureRecognizer::addToView(swipe, *view);
    double time = 5.0;
    const platform::Point start{200, 150};
    window->injectTouch(0, TouchPhase::began, start, time);
    for (int step = 1; step <= 4; ++step)
        window->injectTouch(0, TouchPhase::moved, {start.x + s.dx * step / 4, start.y + s.dy * step / 4}, time + s.seconds * step / 4);
    window->injectTouch(0, TouchPhase::ended, {start.x + s.dx, start.y + s.dy}, time + s.seconds + 0.01);
    EXPECT_EQ(swiped->count, s.recognised ? 1 : 0) << s.what;
    EXPECT_EQ(view->cancelled, s.recognised ? 1 : 0) << s.what;
}

INSTANTIATE_TEST_SUITE_P(
    Strokes, SwipeCases,
    ::testing::Values(Stroke{"right", SwipeDirection::right, 80, 10, 0.2, true},
                      Stroke{"left", SwipeDirection::left, -80, -10, 0.2, true},
                      Stroke{"down", SwipeDirection::down, 5, 60, 0.2, true},
                      Stroke{"the other way", SwipeDirection::right, -80, 0, 0.2, false},
                      Stroke{"too far astray", SwipeDirection::right, 60, 50, 0.2, false},
                      Stroke{"too short", SwipeDirection::right, 20, 0, 0.2, false},
                      Stroke{"too slow", SwipeDirection::right, 80, 0, 2.0, false}));

}  // namespace
