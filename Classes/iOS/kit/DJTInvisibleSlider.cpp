/*
 * Turns vertical drags into a value and fades an indicator view in and out around them. Each move
 * adds a scaled step to the value and tells the targets; a double tap without movement resets it.
 * The end of a touch starts a timer that hides the indicator, and a new touch cancels it. Both
 * views are optional, and without an indicator neither fades.
 */
#include "Classes/iOS/kit/DJTInvisibleSlider.h"

#include "Platform/Foundation/Timer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Event = platform::ControlEvent;

const platform::ClassInfo& DJTInvisibleSlider::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTInvisibleSlider>("DJTInvisibleSlider", platform::Control::staticClassInfo())
            .property("value", &DJTInvisibleSlider::value, &DJTInvisibleSlider::setValue)
            .property("indicatorView", &DJTInvisibleSlider::indicatorView, &DJTInvisibleSlider::setIndicatorView)
            .property("overlayView", &DJTInvisibleSlider::overlayView, &DJTInvisibleSlider::setOverlayView);
    return info;
}

QB_REGISTER_CLASS(DJTInvisibleSlider);

DJTInvisibleSlider::~DJTInvisibleSlider()
{
    cancelPendingHide();
}

void DJTInvisibleSlider::setValue(float value)
{
    // Infinities are dropped, not limited, and NaN would pass through the clamp unchanged.
    if (!std::isfinite(value)) return;
    // Lives to the end of the method, so it spans the assignment.
    const platform::ChangeNotice notice(*this, platform::Key("value"));
    m_value = std::clamp(value, 0.0f, 1.0f);
}

bool DJTInvisibleSlider::isReset() const
{
    // A tolerance, since added steps seldom land on exactly 0.5: 0.50005 counts as reset, 0.501
    // does not.
    return std::fabs(m_value - kRestValue) < 0.0001f;
}

void DJTInvisibleSlider::reset()
{
    setValue(kRestValue);
    sendActionsForControlEvents(Event::valueChanged);
}

void DJTInvisibleSlider::hideIndicatorView()
{
    cancelPendingHide();
    if (!m_indicatorView) return;
    platform::View::animate(kFadeSeconds, [this] {
        if (m_overlayView) m_overlayView->setAlpha(1.0);
        m_indicatorView->setAlpha(0.0);
    });
}

void DJTInvisibleSlider::willMoveToWindow(platform::Window* window)
{
    // Entering a window starts with the indicator hidden, without a fade.
    if (window != nullptr && m_indicatorView) m_indicatorView->setAlpha(0.0);
    platform::Control::willMoveToWindow(window);
}

void DJTInvisibleSlider::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    platform::Control::touchesBegan(touches, event);
    // Cleared before the early return, because the double tap needs it without an indicator too.
    m_touchHasMoved = false;
    if (!m_indicatorView) return;
    // A touch within the delay keeps the indicator from vanishing under the finger.
    cancelPendingHide();
    if (m_indicatorView->alpha() < 1.0) {
        platform::View::animate(kFadeSeconds, [this] {
            if (m_overlayView) m_overlayView->setAlpha(0.0);
            m_indicatorView->setAlpha(1.0);
        });
    }
}

void DJTInvisibleSlider::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    platform::Control::touchesMoved(touches, event);
    const double height = bounds().height;
    if (touches.empty() || height <= 0.0) return;
    const platform::Touch& touch = *touches.front();
    // The y axis points down, so previous minus current is positive for an upward move. On a
    // height of 200, 20 points up give 0.1: from rest the value goes from 0.5 to 0.55, and the
    // same move again adds only 0.02.
    const double raised = (touch.previousLocationInView(this).y - touch.locationInView(this).y) / height;
    const float factor = isReset() ? kFactorAtRest : kFactor;
    setValue(m_value + factor * static_cast<float>(raised));
    sendActionsForControlEvents(Event::valueChanged, &event);
    m_touchHasMoved = true;
}

void DJTInvisibleSlider::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    platform::Control::touchesEnded(touches, event);
    // The reset comes when the second tap lifts, and a drag is never taken for a tap.
    if (!m_touchHasMoved && touches.size() == 1 && touches.front()->phase() == platform::TouchPhase::ended &&
        touches.front()->tapCount() >= 2)
        reset();
    if (!m_indicatorView) return;
    // Leaves one timer at most, so the delay counts from the latest touch.
    cancelPendingHide();
    // Held weakly: a slider that goes first takes its pending hide with it.
    m_pendingHide = platform::Timer::schedule<DJTInvisibleSlider>(
        *this, std::chrono::milliseconds(static_cast<int>(kHideDelaySeconds * 1000)), platform::Repeats::no,
        [](DJTInvisibleSlider& slider, platform::Timer&) { slider.hideIndicatorView(); });
}

void DJTInvisibleSlider::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    platform::Control::touchesCancelled(touches, event);
    // A cancelled touch hides the indicator without the delay.
    hideIndicatorView();
}

void DJTInvisibleSlider::cancelPendingHide()
{
    if (m_pendingHide) m_pendingHide->invalidate();
    m_pendingHide.reset();
}
