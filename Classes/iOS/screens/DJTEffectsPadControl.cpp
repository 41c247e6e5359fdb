/*
 * Turns the finger that the pad follows into events on a button and two sliders that are not
 * shown, so bindings on those react as if they had been used directly. A touch is stored weakly in
 * m_activeTouch, and updatePositionForcingUpdate then reads it, writes the sliders and moves the
 * indicator. When the followed finger lifts, another finger still on the pad takes over, or
 * resetControls ends the press. awakeFromNib creates the controls and the indicator, so it has to
 * run before a touch or a binding uses them.
 */
#include "Classes/iOS/screens/DJTEffectsPadControl.h"

#include "Classes/core/QBPlatformResources.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>

const platform::ClassInfo& DJTEffectsPadControl::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTEffectsPadControl>("DJTEffectsPadControl", platform::ImageView::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTEffectsPadControl);

DJTEffectsPadControl::DJTEffectsPadControl(platform::Rect frame) : platform::ImageView(frame)
{
    // A pad made in code is not loaded from an interface file, so the controls are built here. If
    // the call comes again later, the early return in awakeFromNib keeps the first set.
    awakeFromNib();
}

DJTEffectsPadControl::~DJTEffectsPadControl()
{
    // The indicator lives in the layer of an ancestor, not in the pad's own, so it would stay on
    // screen after the pad is gone.
    if (m_touchIndicator) m_touchIndicator->removeFromSuperlayer();
}

void DJTEffectsPadControl::awakeFromNib()
{
    platform::ImageView::awakeFromNib();
    setUserInteractionEnabled(true);
    // Making the controls a second time would cut off the bindings already attached to the first
    // ones.
    if (m_touchEventControl) return;
    const platform::Rect hidden{-1, -1, 1, 1};
    m_touchEventControl = platform::make<platform::Button>(hidden);
    m_xEventControl = platform::make<platform::Slider>(hidden);
    m_yEventControl = platform::make<platform::Slider>(hidden);
    // The range matches the clamped result of valueForLocation.
    for (platform::Slider* slider : {m_xEventControl.get(), m_yEventControl.get()}) {
        slider->setMinimumValue(0.0f);
        slider->setMaximumValue(1.0f);
        slider->setValue(0.5f);
    }
    for (platform::View* control : {static_cast<platform::View*>(m_touchEventControl.get()), static_cast<platform::View*>(m_xEventControl.get()),
                                    static_cast<platform::View*>(m_yEventControl.get())})
        control->setUserInteractionEnabled(false);
    m_touchIndicator = platform::make<platform::Layer>();
    if (const auto image = QBPlatformResources::platformImageNamed("touch-indicator.png")) {
        m_touchIndicator->setContents(image);
        m_touchIndicator->setBounds({0, 0, image->size().width, image->size().height});
    }
}

// On a pad 476 wide with insets of 26 the value area is 424 wide: x = 238 gives 212 / 424 = 0.5,
// while x = 10 gives a negative number and is clamped to 0.
platform::Point DJTEffectsPadControl::valueForLocation(platform::Point location) const
{
    const platform::Rect box = bounds();
    const double x = (location.x - m_touchInsets.left) / (box.width - m_touchInsets.left - m_touchInsets.right);
    const double y = (location.y - m_touchInsets.top) / (box.height - m_touchInsets.top - m_touchInsets.bottom);
    const auto clamp = [](double value) { return value <= 0.0 ? 0.0 : value > 1.0 ? 1.0 : value; };
    return {clamp(x), clamp(y)};
}

// On the same pad 0.5 gives 26 + 0.5 * 424 = 238. Values from 0 to 1 keep the indicator inside the
// insets even when the finger is in the margin.
platform::Point DJTEffectsPadControl::locationForValue(platform::Point value) const
{
    const platform::Rect box = bounds();
    return {m_touchInsets.left + value.x * (box.width - m_touchInsets.left - m_touchInsets.right),
            m_touchInsets.top + value.y * (box.height - m_touchInsets.top - m_touchInsets.bottom)};
}

void DJTEffectsPadControl::updatePositionForcingUpdate(bool force)
{
    const auto touch = m_activeTouch.lock();
    if (!touch) return;
    // A forced update sends both events whatever the previous place was, so a dummy point is
    // enough.
    const platform::Point previous = force ? platform::Point{0, 0} : valueForLocation(touch->previousLocationInView(this));
    const platform::Point now = valueForLocation(touch->locationInView(this));
    m_xEventControl->setValue(static_cast<float>(now.x));
    // The slider is set before the event goes out, so a receiver reads the new value. Clamped
    // values are compared, so sliding about within the left or right margin sends nothing.
    if (force || now.x != previous.x) m_xEventControl->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    // Without a binding on the vertical axis the finger stays on the middle.
    const bool vertical = m_yEventControl->targetCount() > 0;
    const double y = vertical ? now.y : 0.5;
    // Places grow downwards but the control grows upwards: a finger at 0.25 from the top gives
    // 0.75.
    m_yEventControl->setValue(static_cast<float>(1.0 - y));
    if (force || (vertical && now.y != previous.y)) m_yEventControl->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    if (const auto superlayer = m_touchIndicator->superlayer()) {
        // Actions are disabled so that the layer jumps to the finger instead of trailing behind it
        // in an implicit animation.
        platform::Transaction::begin();
        platform::Transaction::setDisableActions(true);
        m_touchIndicator->setPosition(layer()->convertPoint(locationForValue({now.x, y}), superlayer.get()));
        platform::Transaction::commit();
    }
}

void DJTEffectsPadControl::resetControls()
{
    // The release goes out before the sliders move back, so receivers see the press end first and
    // the values return after it.
    m_touchEventControl->sendActionsForControlEvents(platform::ControlEvent::touchUpInside);
    m_xEventControl->setValue(m_xStartValue);
    m_xEventControl->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
    m_yEventControl->setValue(0.5f);
    m_yEventControl->sendActionsForControlEvents(platform::ControlEvent::valueChanged);
}

void DJTEffectsPadControl::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    if (touches.empty()) return;
    // The value is saved for the first finger alone. If x stood at 0.3 and that finger moved it to
    // 0.8, a second finger must not save 0.8 as the value to return to.
    if (!m_activeTouch.lock()) m_xStartValue = m_xEventControl->value();
    m_activeTouch = platform::Weak<platform::Touch>(touches.front().get());
    m_touchEventControl->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    // willMoveToWindow takes the indicator out of its layer, so the host is looked up again at the
    // next touch.
    if (!m_touchIndicator->superlayer()) {
        m_touchIndicator->setOpacity(0.0f);
        // The nearest ancestor that lets the indicator reach beyond the pad's edges.
        platform::Ref<platform::View> host = superview();
        while (host && host->clipsToBounds() && host->superview()) host = host->superview();
        if (host) host->layer()->addSublayer(m_touchIndicator);
    }
    m_touchIndicator->setOpacity(1.0f);
    updatePositionForcingUpdate(true);
}

void DJTEffectsPadControl::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    if (holdsActiveTouch(touches)) updatePositionForcingUpdate(false);
}

// A touch object that no longer exists counts as not held, since the weak reference then locks to
// null.
bool DJTEffectsPadControl::holdsActiveTouch(const platform::TouchSet& touches) const
{
    const auto active = m_activeTouch.lock();
    return active && std::find(touches.begin(), touches.end(), active) != touches.end();
}

void DJTEffectsPadControl::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    if (!holdsActiveTouch(touches)) return;
    // Looks for a finger that is still on the pad and not among those being lifted; with several,
    // the last one found wins.
    platform::Ref<platform::Touch> next;
    for (const auto& touch : event.touchesForView(*this))
        if (std::find(touches.begin(), touches.end(), touch) == touches.end()) next = touch;
    // Set before resetControls, so isTouched is already false while the release is being handled.
    m_activeTouch = platform::Weak<platform::Touch>(next.get());
    if (next) {
        // Forced, because the sliders still hold the lifted finger's place and the new finger may
        // not have moved. The press goes on: no second touchDown is sent and the saved x value
        // stays.
        updatePositionForcingUpdate(true);
        return;
    }
    m_touchIndicator->setOpacity(0.0f);
    resetControls();
}

void DJTEffectsPadControl::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    touchesEnded(touches, event);
}

// Entering and leaving a window are treated alike. Clearing the touch after the reset makes a late
// touchesEnded return early, so the release is not sent twice.
void DJTEffectsPadControl::willMoveToWindow(platform::Window* window)
{
    platform::ImageView::willMoveToWindow(window);
    if (m_touchIndicator) m_touchIndicator->removeFromSuperlayer();
    if (m_activeTouch.lock()) {
        resetControls();
        m_activeTouch = {};
    }
}
