/*
 * Tells a tap from a sideways drag on one button. The screen decides in panSamplerChanged whether
 * the movement counts as a drag; once it does, the lift goes to panSamplerEnded and the base
 * class's touch end is left out.
 */
#include "Classes/iOS/screens/DJTLandscapeSamplerButton.h"

#include "Classes/iOS/screens/DJTLandscapeViewController.h"
#include "Platform/UI/Touch.h"

const platform::ClassInfo& DJTLandscapeSamplerButton::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTLandscapeSamplerButton>("DJTLandscapeSamplerButton", DJTStyledStateButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTLandscapeSamplerButton);

void DJTLandscapeSamplerButton::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesBegan(touches, event);
    if (touches.empty()) return;
    _start = touches.front()->locationInView(nullptr).x;
    _last = _start;
    _lastTime = touches.front()->timestamp();
    _velocity = 0.0;
    _dragged = false;
}

void DJTLandscapeSamplerButton::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesMoved(touches, event);
    const auto screen = _screen.lock();
    if (touches.empty() || !screen) return;
    const double x = touches.front()->locationInView(nullptr).x;
    const double elapsed = touches.front()->timestamp() - _lastTime;
    // Two events with the same time stamp keep the old speed instead of dividing by zero. Moving
    // 12 points in 0.016 seconds gives 750 points a second.
    if (elapsed > 0.0) _velocity = (x - _last) / elapsed;
    _last = x;
    _lastTime = touches.front()->timestamp();
    screen->panSamplerChanged(x - _start);
    // Stays set once a drag has begun, so returning to the start does not turn it back into a tap.
    _dragged = _dragged || screen->isPanningSamplerOnSide(0) || screen->isPanningSamplerOnSide(1);
}

void DJTLandscapeSamplerButton::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    if (!_dragged) {
        DJTStyledStateButton::touchesEnded(touches, event);
        return;
    }
    // The base class does not see this lift, so the highlight has to be taken off here.
    setHighlighted(false);
    if (const auto screen = _screen.lock()) screen->panSamplerEnded(_last - _start, _velocity);
    _dragged = false;
}
