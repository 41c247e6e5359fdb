/*
 * Judges a one-finger stroke by comparing each move with the place and time of the landing. While
 * the state is `possible`, a move can fail the gesture for direction or time, or end it for
 * distance; lifting or cancelling before that fails it.
 */
#include "Platform/UI/SwipeGestureRecognizer.h"

#include <cmath>

namespace platform {

const ClassInfo& SwipeGestureRecognizer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<SwipeGestureRecognizer>("SwipeGestureRecognizer", GestureRecognizer::staticClassInfo());
    return info;
}

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, Event& event)
{
    if (numberOfTouches() > 1) {
        setState(GestureRecognizerState::failed);
        return;
    }
    _start = locationInView(nullptr);
    _startTime = event.timestamp();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, Event& event)
{
    // Once failed or ended, the stroke is not judged again.
    if (state() != GestureRecognizerState::possible) return;
    const Point now = locationInView(nullptr);
    const double dx = now.x - _start.x, dy = now.y - _start.y;
    // Splits the movement by the wanted direction: for `left`, dx = -40 and dy = 11 give 40 along
    // and 11 across. That passes, as 11 is below 20; with only 20 along it would fail.
    double along = 0.0, across = 0.0;
    switch (_direction) {
    case SwipeDirection::right: along = dx; across = dy; break;
    case SwipeDirection::left: along = -dx; across = dy; break;
    case SwipeDirection::down: along = dy; across = dx; break;
    case SwipeDirection::up: along = -dy; across = dx; break;
    }
    const double travelled = std::hypot(dx, dy);
    // Astray: more across than half the way along, once the finger has really moved.
    if (travelled >= kMinimumDistance / 3.0 && std::abs(across) > std::max(along, 0.0) / 2.0) {
        setState(GestureRecognizerState::failed);
        return;
    }
    // Checked before the distance, so a finger that arrives too late fails.
    if (event.timestamp() - _startTime > kMaximumDuration) {
        setState(GestureRecognizerState::failed);
        return;
    }
    if (along >= kMinimumDistance) setState(GestureRecognizerState::ended);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, Event&)
{
    if (state() == GestureRecognizerState::possible) setState(GestureRecognizerState::failed);
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, Event&)
{
    if (state() == GestureRecognizerState::possible) setState(GestureRecognizerState::failed);
}

}  // namespace platform
