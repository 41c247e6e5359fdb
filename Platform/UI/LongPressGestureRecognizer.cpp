/*
 * Recognizes a held press by starting a one-shot timer when the required fingers are down and
 * beginning when it fires while the gesture is still possible. Moving too far, lifting early or an
 * extra finger stops the timer and fails the gesture.
 */
#include "Platform/UI/LongPressGestureRecognizer.h"

#include "Platform/Foundation/Timer.h"

#include <cmath>

namespace platform {

const ClassInfo& LongPressGestureRecognizer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<LongPressGestureRecognizer>("LongPressGestureRecognizer", GestureRecognizer::staticClassInfo());
    return info;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    stopTiming();
}

void LongPressGestureRecognizer::startTiming()
{
    // Drops a timer still pending, so that two never run for one press.
    stopTiming();
    _timer = Timer::schedule<LongPressGestureRecognizer>(*this, _minimumPressDuration, Repeats::no,
                                                         [](LongPressGestureRecognizer& recognizer, Timer&) { recognizer.pressHeld(); });
}

void LongPressGestureRecognizer::stopTiming()
{
    if (_timer) _timer->invalidate();
    _timer.reset();
}

void LongPressGestureRecognizer::fail()
{
    stopTiming();
    setState(GestureRecognizerState::failed);
}

void LongPressGestureRecognizer::pressHeld()
{
    // The one-shot timer is spent; touchesMoved() reads a null timer as no press being timed.
    _timer.reset();
    if (state() != GestureRecognizerState::possible || !isEnabled() || numberOfTouches() != _touchesRequired) return;
    setState(GestureRecognizerState::began);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, Event&)
{
    if (state() != GestureRecognizerState::possible) return;
    if (numberOfTouches() > _touchesRequired) {
        fail();
        return;
    }
    // Fewer fingers than required is no failure: the others may still land, and timing starts when
    // the number is reached.
    if (numberOfTouches() < _touchesRequired) return;
    _origin = locationInView(nullptr);
    startTiming();
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, Event&)
{
    if (state() != GestureRecognizerState::possible) {
        setState(GestureRecognizerState::changed);
        return;
    }
    if (!_timer) return;
    const Point now = locationInView(nullptr);
    // Straight-line distance: with the default of 10, a move of 6 across and 8 down is exactly 10
    // and still passes.
    if (std::hypot(now.x - _origin.x, now.y - _origin.y) > _allowableMovement) fail();
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, Event&)
{
    if (state() == GestureRecognizerState::possible) fail();
    else setState(GestureRecognizerState::ended);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, Event&)
{
    if (state() == GestureRecognizerState::possible) fail();
    else setState(GestureRecognizerState::cancelled);
}

void LongPressGestureRecognizer::reset()
{
    stopTiming();
    _origin = {};
}

}  // namespace platform
