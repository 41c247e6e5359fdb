/*
 * Turns the pressure readings of a touch into gesture states. The overrides that take touch sets
 * hand over to the plain overloads, which move the state from possible to began, through changed,
 * to ended or cancelled. These steps share the last force and its maximum, whose quotient is
 * compared with both the cancelling limit and the threshold. A reset clears the readings for the
 * next touch but leaves the threshold as set.
 */
#include "Pellucor/screens/VQT3DTouchGestureRecognizer.h"

#include <cmath>

const platform::ClassInfo& VQT3DTouchGestureRecognizer::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<VQT3DTouchGestureRecognizer>("VQT3DTouchGestureRecognizer",
                                                                                         platform::GestureRecognizer::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(VQT3DTouchGestureRecognizer);

VQT3DTouchGestureRecognizer::VQT3DTouchGestureRecognizer()
{
    // A light touch stays its view's (a click, a scroll); only a firm one is taken.
    setCancelsTouchesInView(false);
}

VQT3DTouchGestureRecognizer::VQT3DTouchGestureRecognizer(Callback callback) : VQT3DTouchGestureRecognizer()
{
    // Calling an empty std::function throws, so an empty callback is not registered at all.
    if (callback)
        addTarget(*this, [callback = std::move(callback)](platform::Object&, platform::GestureRecognizer& sender) {
            callback(static_cast<VQT3DTouchGestureRecognizer&>(sender));
        });
}

double VQT3DTouchGestureRecognizer::normalizedForce() const noexcept
{
    // A share too large for a number (a most next to nothing) tells nothing either.
    const double share = _maximumForce > 0.0 ? _force / _maximumForce : 0.0;
    return std::isfinite(share) ? share : 0.0;
}

void VQT3DTouchGestureRecognizer::touchesBegan()
{
    // Another finger landing in mid-press finds a later state and does not restart the gesture.
    if (state() == State::possible) setState(State::began);
}

bool VQT3DTouchGestureRecognizer::isPressing() const noexcept
{
    return state() == State::began || state() == State::changed;
}

void VQT3DTouchGestureRecognizer::touchesMoved(platform::TouchForce pressure)
{
    // A reading that is no number tells nothing.
    if (!isPressing() || !std::isfinite(pressure.force) || !std::isfinite(pressure.maximum)) return;
    // An unchanged force reports no new state but still reaches the threshold test below, so a
    // threshold lowered in mid-press takes effect at the next reading.
    if (pressure.force != _force) {
        _force = pressure.force;
        _maximumForce = pressure.maximum;
        setState(State::changed);
        // With a maximum of 4.0, a force of 3.4 gives 0.85 and takes the touch from the view; 4.0
        // gives 1.0 and ends the press at the default threshold.
        if (normalizedForce() > kCancellingForce) setCancelsTouchesInView(true);
    }
    if (normalizedForce() >= _forceThreshold) {
        setState(State::ended);
        setCancelsTouchesInView(false);
    }
}

void VQT3DTouchGestureRecognizer::touchesEnded()
{
    // After recognition the state is already ended, so lifting the finger does not turn it into
    // cancelled.
    if (!isPressing()) return;
    setState(State::cancelled);
    setCancelsTouchesInView(false);
}

void VQT3DTouchGestureRecognizer::touchesBegan(const platform::TouchSet&, platform::Event&)
{
    touchesBegan();
}

void VQT3DTouchGestureRecognizer::touchesMoved(const platform::TouchSet& touches, platform::Event&)
{
    // Any one of the moving touches.
    if (touches.empty()) return;
    const platform::Ref<platform::Touch>& touch = touches.front();
    touchesMoved({touch->force(), touch->maximumPossibleForce()});
}

void VQT3DTouchGestureRecognizer::touchesEnded(const platform::TouchSet&, platform::Event&)
{
    touchesEnded();
}

void VQT3DTouchGestureRecognizer::reset()
{
    // The next touch reports its own pressure.
    _force = 0.0;
    _maximumForce = 1.0;
    setCancelsTouchesInView(false);
}
