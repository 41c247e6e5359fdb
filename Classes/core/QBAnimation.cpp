/*
 * Drives a progress value from a repeating run loop timer. Starting asks the delegate, creates the
 * timer and notes the time; each tick turns the elapsed time into a fraction, bends it with the
 * chosen curve and stores it through the virtual setter. The timer doubles as the running flag: it
 * is set while the animation runs and empty when idle. Stopping and finishing share one clean-up,
 * but stopping tells the delegate before it and finishing after it.
 */
#include "Classes/core/QBAnimation.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

const platform::ClassInfo& QBAnimation::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<QBAnimation>("QBAnimation", platform::Object::staticClassInfo())
                                 .property(kCurrentProgress, &QBAnimation::currentProgress, &QBAnimation::setCurrentProgress)
                                 .property(kDuration, &QBAnimation::duration, &QBAnimation::setDuration)
                                 .property(kFrameRate, &QBAnimation::frameRate, &QBAnimation::setFrameRate)
                                 .property(kAnimationCurve, &QBAnimation::animationCurve, &QBAnimation::setAnimationCurve)
                                 .readOnly("isAnimating", &QBAnimation::isAnimating);
    return info;
}

QB_REGISTER_CLASS(QBAnimation);

QBAnimation::QBAnimation(double duration) : _duration(duration) {}

QBAnimation::~QBAnimation()
{
    if (_timer) _timer->invalidate();
}

void QBAnimation::startAnimation()
{
    if (_timer) return;
    // A refusal leaves the timer empty, so the next call asks the delegate again. Without a
    // delegate the animation starts.
    if (const auto target = delegate(); target && !target->animationShouldStart(*this)) return;

    platform::RunLoop& loop = platform::RunLoop::current();
    // The timer's callback holds the animation, so that a started animation runs to its end
    // even when its caller lets go of it; clean-up breaks the cycle.
    // A rate that is not a positive number would give no interval at all: step at 60.
    const double framesPerSecond = _framesPerSecond > 0.0f && std::isfinite(_framesPerSecond) ? _framesPerSecond : 60.0;
    _timer = platform::Timer::make(platform::secondsToDuration(1.0 / framesPerSecond),
                                   platform::Repeats::yes,
                                   [self = platform::retained(this)](platform::Timer&) { self->onTimer(); });
    // Progress is measured from this moment and not by counting ticks, so a late or missed tick
    // costs smoothness but does not lengthen the animation.
    _startTime = loop.now();
    loop.addTimer(_timer, platform::RunLoopMode::common);
}

void QBAnimation::stopAnimation()
{
    if (!_timer) return;
    // The timer's callback may hold the last reference, and clean-up drops the timer; this one
    // keeps the object alive until the method returns.
    const auto keepAlive = platform::retained(this);
    // Told before clean-up, so the delegate can still read the progress at which the animation
    // stopped.
    if (const auto target = delegate()) target->animationDidStop(*this);
    cleanupAnimation();
}

bool QBAnimation::isAnimating() const noexcept
{
    return _timer && _timer->isValid();
}

void QBAnimation::setCurrentProgress(float progress)
{
    const platform::ChangeNotice notice(*this, kCurrentProgress);
    _currentProgress = progress;
}

void QBAnimation::setDuration(double seconds)
{
    const platform::ChangeNotice notice(*this, kDuration);
    // Each tick divides by this value, so a change acts on a running animation: going from 1 to 2
    // seconds at half a second moves the fraction from 0.5 back to 0.25.
    _duration = seconds;
}

void QBAnimation::setFrameRate(float framesPerSecond)
{
    const platform::ChangeNotice notice(*this, kFrameRate);
    // Read only when the timer is made; a running animation keeps its interval until it is started
    // again.
    _framesPerSecond = framesPerSecond;
}

void QBAnimation::setAnimationCurve(std::int32_t curve)
{
    const platform::ChangeNotice notice(*this, kAnimationCurve);
    _animationCurve = curve;
}

float QBAnimation::currentValue()
{
    const auto target = delegate();
    return target ? target->animationValueForProgress(*this, _currentProgress) : _currentProgress;
}

void QBAnimation::onTimer()
{
    const auto keepAlive = platform::retained(this);
    const double elapsed = std::chrono::duration<double>(platform::RunLoop::current().now() - _startTime).count();
    float t = static_cast<float>(elapsed / _duration);
    // A zero duration gives 0/0, which is NaN, on a tick with no elapsed time and infinity on a
    // later one; both become 1, so the animation ends on its first tick.
    t = std::isnan(t) ? 1.0f : std::clamp(t, 0.0f, 1.0f);
    const float p = static_cast<float>(applyCurve(_animationCurve, t));

    setCurrentProgress(p);
    // The exact comparison works because t is clamped to 1 and each curve maps 1 to exactly 1.
    if (p != 1.0f) return;
    cleanupAnimation();
    // The timer is already gone here, so the delegate may start the animation again from this
    // call; it reads a progress of 0.
    if (const auto target = delegate()) target->animationDidEnd(*this);
}

void QBAnimation::cleanupAnimation()
{
    if (_timer) _timer->invalidate();
    _timer.reset();
    // Straight to the field, not through setCurrentProgress: a subclass must not act on it.
    const platform::ChangeNotice notice(*this, kCurrentProgress);
    _currentProgress = 0.0f;
    _startTime = {};
}

double QBAnimation::smoothstep(double x) noexcept
{
    return x * x * (3.0 - 2.0 * x);
}

double QBAnimation::easyInOutForX(double x) noexcept
{
    // Applying the step twice flattens both ends further: 0.25 becomes 0.15625 after the first
    // pass and about 0.066 after the second.
    return smoothstep(smoothstep(x));
}

double QBAnimation::easyInForX(double x) noexcept
{
    // Moves fast at first and slows towards the end: half the time gives 0.875, where easyOutForX
    // gives 0.125.
    const double rest = 1.0 - x;
    return 1.0 - rest * rest * rest;
}

double QBAnimation::easyOutForX(double x) noexcept
{
    return x * x * x;
}

double QBAnimation::applyCurve(std::int32_t curve, double x) noexcept
{
    switch (curve) {
    case kEaseInOut: return easyInOutForX(x);
    case kEaseIn: return easyInForX(x);
    case kEaseOut: return easyOutForX(x);
    default: return x;
    }
}
