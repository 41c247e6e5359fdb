/*
 * Keeps a touch's state in window coordinates and converts it to a view's coordinates when asked.
 * begin() records a landing, update() moves it on, and an Event picks touches by the view they
 * landed on. View and window are held weakly, so view() and window() answer null once those are
 * gone.
 */
#include "Platform/UI/Touch.h"

#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

namespace platform {

const ClassInfo& Touch::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Touch>("Touch", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Touch);

const ClassInfo& Event::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Event>("Event", Object::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Event);

namespace {

Point inView(Point inWindow, const View* view)
{
    if (view == nullptr) return inWindow;
    return view->convertPointFromView(inWindow, nullptr);
}

}  // namespace

Ref<View> Touch::view() const
{
    return _view.lock();
}

Ref<Window> Touch::window() const
{
    return _window.lock();
}

Point Touch::locationInView(const View* view) const
{
    return inView(_location, view);
}

Point Touch::previousLocationInView(const View* view) const
{
    return inView(_previousLocation, view);
}

void Touch::begin(const Ref<Window>& window, const Ref<View>& view, Point locationInWindow, double timestamp, int tapCount, TouchForce force)
{
    _force = force;
    _window = Weak<Window>(window);
    _view = Weak<View>(view);
    _phase = TouchPhase::began;
    // Both positions start equal, so a new touch shows no movement.
    _location = _previousLocation = locationInWindow;
    _timestamp = timestamp;
    _tapCount = tapCount;
}

void Touch::update(TouchPhase phase, Point locationInWindow, double timestamp, TouchForce force)
{
    _force = force;
    _phase = phase;
    // Must come before the new location is stored: going from 10 to 14 leaves 10 as previous and
    // 14 as current.
    _previousLocation = _location;
    _location = locationInWindow;
    _timestamp = timestamp;
}

TouchSet Event::touchesForView(const View& view) const
{
    // A touch whose view is gone gives null and matches nothing.
    TouchSet touches;
    for (const Ref<Touch>& touch : _allTouches)
        if (touch->view().get() == &view) touches.push_back(touch);
    return touches;
}

}  // namespace platform
