/*
 * Lets one sliding finger hand a held effect from button to button. The button touched first goes
 * on receiving the finger's events, and its m_currentButton names the one held now: itself once
 * the finger has left it, then each button reached. The others get no real touches, so touchDown
 * and touchUpOutside are sent to them instead.
 */
#include "Classes/iOS/screens/DJTInstantEffectButton.h"

#include "Platform/UI/Touch.h"

const platform::ClassInfo& DJTInstantEffectButton::staticClassInfo()
{
    static const auto info =
        platform::ClassInfo::describe<DJTInstantEffectButton>("DJTInstantEffectButton", DJTStyledStateButton::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(DJTInstantEffectButton);

void DJTInstantEffectButton::untouchCurrentButton()
{
    // The highlight test keeps a button that was already released, for instance by a new touch on
    // a sibling, from getting a second release event.
    if (const auto current = m_currentButton.lock(); current && current->isHighlighted()) {
        current->setHighlighted(false);
        current->sendActionsForControlEvents(platform::ControlEvent::touchUpOutside);
    }
    m_currentButton = {};
}

bool DJTInstantEffectButton::continueTrackingWithTouch(platform::Touch& touch, platform::Event* event)
{
    // Returning false further down ends the base class's tracking, which touchesMoved waits for
    // before it hands anything over.
    if (bounds().contains(touch.locationInView(this))) return DJTStyledStateButton::continueTrackingWithTouch(touch, event);
    // The finger left: this button stays held until another takes over or the finger lifts.
    setHighlighted(true);
    m_currentButton = platform::Weak<platform::Button>(this);
    return false;
}

void DJTInstantEffectButton::touchesBegan(const platform::TouchSet& touches, platform::Event& event)
{
    if (const auto parent = superview())
        for (const auto& sibling : parent->subviews()) {
            auto* other = dynamic_cast<DJTInstantEffectButton*>(sibling.get());
            if (!other || other == this || !other->isHighlighted()) continue;
            other->setHighlighted(false);
            other->sendActionsForControlEvents(platform::ControlEvent::touchCancel);
            // Without this the finger still resting on that sibling would go on passing the effect
            // around.
            other->m_currentButton = {};
        }
    DJTStyledStateButton::touchesBegan(touches, event);
}

void DJTInstantEffectButton::touchesMoved(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesMoved(touches, event);
    const auto current = m_currentButton.lock();
    const auto parent = superview();
    if (!current || isTracking() || touches.empty() || !parent) return;
    const auto hit = parent->hitTest(touches.front()->locationInView(parent.get()), &event);
    auto* button = dynamic_cast<platform::Button*>(hit.get());
    // Over a gap or the same button the current one stays held, so the effect does not break off
    // between two buttons.
    if (!button || button == current.get()) return;
    untouchCurrentButton();
    button->setHighlighted(true);
    button->sendActionsForControlEvents(platform::ControlEvent::touchDown);
    m_currentButton = platform::Weak<platform::Button>(button);
}

void DJTInstantEffectButton::touchesEnded(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesEnded(touches, event);
    untouchCurrentButton();
}

void DJTInstantEffectButton::touchesCancelled(const platform::TouchSet& touches, platform::Event& event)
{
    DJTStyledStateButton::touchesCancelled(touches, event);
    untouchCurrentButton();
}
