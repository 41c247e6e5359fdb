/*
 * Turns the moving centre of the fingers into a pan. Each move pushes the last centre and time
 * back one place and stores the new ones; translation is the last centre minus the origin,
 * velocity the last step over its time. Points are kept in window coordinates and converted when
 * read. When fingers join or leave, the origin shifts with the centre, so a pan under way does not
 * jump.
 */
#include "Platform/UI/PanGestureRecognizer.h"

#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>

namespace platform {

const ClassInfo& PanGestureRecognizer::staticClassInfo()
{
    static const auto info = ClassInfo::describe<PanGestureRecognizer>("PanGestureRecognizer", GestureRecognizer::staticClassInfo());
    return info;
}

namespace {

/// A movement in the window's coordinates as seen in `view`'s.
Point vectorInView(Point inWindow, const View* view)
{
    if (!view) return inWindow;
    // Subtracting the converted zero point removes the view's offset. For a view at (100, 50) a
    // movement of (10, 0) becomes (-90, -50) - (-100, -50) = (10, 0).
    const Point zero = view->convertPointFromView({0.0, 0.0}, nullptr);
    const Point moved = view->convertPointFromView(inWindow, nullptr);
    return {moved.x - zero.x, moved.y - zero.y};
}

// The inverse of vectorInView, for storing a translation given in a view's coordinates.
Point vectorInWindow(Point inView, const View* view)
{
    if (!view) return inView;
    const Point zero = view->convertPointToView({0.0, 0.0}, nullptr);
    const Point moved = view->convertPointToView(inView, nullptr);
    return {moved.x - zero.x, moved.y - zero.y};
}

}  // namespace

void PanGestureRecognizer::restart()
{
    // A finger more moves the centre: a pan under way goes on from there, one not yet begun
    // counts from here.
    const Point now = centre();
    const Point travelled = state() == GestureRecognizerState::possible ? Point{} : Point{_last.x - _origin.x, _last.y - _origin.y};
    // With origin 0, last centre 30 and a new centre at 50, the origin becomes 20 and the
    // translation stays 30.
    _origin = {now.x - travelled.x, now.y - travelled.y};
    _last = _beforeLast = now;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, Event& event)
{
    // Equal counts mean no finger was down before, so everything starts afresh.
    if (numberOfTouches() == touches.size()) {
        _origin = _last = _beforeLast = centre();
        _lastTime = _beforeLastTime = event.timestamp();
        return;
    }
    restart();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, Event& event)
{
    _beforeLast = _last;
    _beforeLastTime = _lastTime;
    _last = centre();
    _lastTime = event.timestamp();
    if (state() == GestureRecognizerState::possible) {
        if (numberOfTouches() < _minimumTouches) return;
        // The origin stays put when the pan begins, so the first translation reported already
        // includes this distance.
        if (std::hypot(_last.x - _origin.x, _last.y - _origin.y) < kHysteresis) return;
        setState(GestureRecognizerState::began);
        return;
    }
    setState(GestureRecognizerState::changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, Event&)
{
    if (touches.size() < numberOfTouches()) {
        // Fingers stay: the centre of the remaining ones carries on.
        const Point travelled{_last.x - _origin.x, _last.y - _origin.y};
        Point sum;
        std::size_t remaining = 0;
        // The recognizer's own list still holds the lifted fingers, so they are filtered out.
        // Fewer ended than are tracked, which leaves at least one to divide by.
        for (const auto& touch : this->touches())
            if (std::find(touches.begin(), touches.end(), touch) == touches.end()) {
                const Point point = touch->locationInView(nullptr);
                sum.x += point.x;
                sum.y += point.y;
                ++remaining;
            }
        _last = _beforeLast = {sum.x / double(remaining), sum.y / double(remaining)};
        _origin = {_last.x - travelled.x, _last.y - travelled.y};
        return;
    }
    if (state() == GestureRecognizerState::possible) setState(GestureRecognizerState::failed);
    else setState(GestureRecognizerState::ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, Event&)
{
    if (state() == GestureRecognizerState::possible) setState(GestureRecognizerState::failed);
    else setState(GestureRecognizerState::cancelled);
}

void PanGestureRecognizer::reset()
{
    _origin = _last = _beforeLast = {};
    _lastTime = _beforeLastTime = 0.0;
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorInView({_last.x - _origin.x, _last.y - _origin.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    const Point inWindow = vectorInWindow(translation, view);
    // Moves the origin, not the last centres, so velocity is unaffected; a zero translation counts
    // from the current centre.
    _origin = {_last.x - inWindow.x, _last.y - inWindow.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    const double elapsed = _lastTime - _beforeLastTime;
    // Without time between the two samples the velocity is zero instead of a division by zero.
    if (!(elapsed > 0.0)) return {};
    return vectorInView({(_last.x - _beforeLast.x) / elapsed, (_last.y - _beforeLast.y) / elapsed}, view);
}

}  // namespace platform
