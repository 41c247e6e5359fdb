/*
 * Passes one touch along a row of sibling buttons. The pad where the touch began keeps receiving
 * its events, so that pad does all the work: it looks up the button under the finger through the
 * parent view and remembers it as the current one. Tracking has to end first, which happens when
 * the finger leaves the pad's own bounds.
 */
#include "Classes/iOS/kit/DJTBounceLoopButton.h"

const platform::ClassInfo& DJTBounceLoopButton::staticClassInfo()
{
    static const auto info = platform::ClassInfo::describe<DJTBounceLoopButton>("DJTBounceLoopButton", DJTStyledStateButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTBounceLoopButton);

void DJTBounceLoopButton::untouchCurrentButton()
{
    const platform::Ref<platform::Button> current = m_currentButton.lock();
    // Forgotten before the action is sent, so an action that calls back here finds nothing to
    // release twice.
    m_currentButton = platform::Weak<platform::Button>();
    if (!current) return;
    current->setHighlighted(false);
    current->sendActionsForControlEvents(platform::ControlEvent::touchUpOutside);
}

bool DJTBounceLoopButton::continueTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    if (!bounds().contains(touch.locationInView(this))) {
        // The pad notes itself as current, so the next button reached releases it like any other.
        m_currentButton = platform::Weak<platform::Button>(this);
        return false;
    }
    return DJTStyledStateButton::continueTrackingWithTouch(touch, event);
}

void DJTBounceLoopButton::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesMoved(touches, event);
    const platform::Ref<platform::View> parent = superview();
    if (isTracking() || !parent || touches.empty()) return;
    const platform::Ref<platform::Button> found = platform::dynamicRefCast<platform::Button>(
        parent->hitTest(touches.front()->locationInView(parent.get()), &event));
    // Between pads, or still on the same one, the current pad stays held.
    if (!found || found == m_currentButton.lock()) return;
    found->setHighlighted(true);
    found->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    // Has to run before the new pad is stored, as it releases whatever is stored.
    untouchCurrentButton();
    m_currentButton = platform::Weak<platform::Button>(found);
}

void DJTBounceLoopButton::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesEnded(touches, event);
    untouchCurrentButton();
}

void DJTBounceLoopButton::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesCancelled(touches, event);
    untouchCurrentButton();
}
