/*
 * Keeps a control's state bits, calls its targets and turns the touches it receives into control
 * events. One touch is followed at a time, from touchesBegan until it ends or is cancelled; each
 * step updates the highlight, asks the tracking hooks and sends events through
 * sendActionsForControlEvents. Hooks and actions can run outside code, so the touch handlers hold
 * a reference to the control while they work.
 */
#include "Platform/UI/Control.h"

#include "Platform/UI/AccessibilityNotices.h"

#include <algorithm>

namespace platform {

const ClassInfo& Control::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Control>("Control", View::staticClassInfo())
                                 .property(kEnabled, &Control::isEnabled, &Control::setEnabled)
                                 .property(kSelected, &Control::isSelected, &Control::setSelected)
                                 .property(kHighlighted, &Control::isHighlighted, &Control::setHighlighted)
                                 .readOnly(kState, &Control::state);
    return info;
}

QB_REGISTER_CLASS(Control);

// The inner scope ends the change notice before stateDidChange() runs. That hook runs even when
// the value is the same, while the accessibility notice is posted only for a real change.
void Control::setEnabled(bool enabled)
{
    const bool changed = _enabled != enabled;
    {
        const ChangeNotice notice(*this, kEnabled);
        _enabled = enabled;
    }
    stateDidChange();
    if (changed) AccessibilityNotices::post(*this, AccessibilityNotices::Change::state);
}

void Control::setSelected(bool selected)
{
    const bool changed = _selected != selected;
    {
        const ChangeNotice notice(*this, kSelected);
        _selected = selected;
    }
    stateDidChange();
    if (changed) AccessibilityNotices::post(*this, AccessibilityNotices::Change::state);
}

void Control::setHighlighted(bool highlighted)
{
    {
        const ChangeNotice notice(*this, kHighlighted);
        _highlighted = highlighted;
    }
    stateDidChange();
}

// Built from the three flags on each call, so it can't drift from them. Disabled and selected
// together give 2 + 4 = 6.
std::uint64_t Control::state() const noexcept
{
    return (_highlighted ? ControlState::highlighted : 0) | (_enabled ? 0 : ControlState::disabled) |
           (_selected ? ControlState::selected : 0);
}

// Entries are not merged: adding the same target and action twice for an event runs the action
// twice.
void Control::addTarget(Object& target, Action action, std::uint64_t events)
{
    _targets.push_back({Weak<Object>(&target), true, std::move(action), events});
}

void Control::removeTarget(const Object* target, std::uint64_t events)
{
    // Only the given bits are cleared: an entry for touch down and touch up inside (65) keeps 1
    // when 64 is removed. An entry whose target has died no longer matches a non-null pointer.
    for (Target& entry : _targets)
        if (target == nullptr || entry.target.lock().get() == target) entry.events &= ~events;
    std::erase_if(_targets, [](const Target& entry) { return entry.events == 0; });
}

std::size_t Control::targetCount(std::uint64_t events) const
{
    return static_cast<std::size_t>(std::count_if(_targets.begin(), _targets.end(), [events](const Target& entry) {
        return (entry.events & events) != 0 && !entry.target.expired();
    }));
}

void Control::sendActionsForControlEvents(std::uint64_t events, Event* event)
{
    // An action may release the last outside reference to this control, which later actions still
    // receive as sender.
    const Ref<Control> keep = retained(this);
    // Working on the copy means that a target added during the send waits for the next one, and a
    // target removed during it is still called if alive.
    const std::vector<Target> targets = _targets;   // an action may add or remove targets
    for (const Target& entry : targets) {
        // One matching bit is enough, and an entry runs once per send: an action added for both
        // touch down and its repeat runs once on a double tap.
        if ((entry.events & events) == 0) continue;
        const Ref<Object> target = entry.target.lock();
        if (!target) continue;
        entry.action(*target, *this, event);
    }
}

void Control::touchesBegan(const TouchSet& touches, Event& event)
{
    // Further touches are ignored while one is followed. The weak reference frees the place if
    // that touch object goes away without an end or cancel.
    if (!_enabled || touches.empty() || _trackingTouch.lock()) return;
    const Ref<Control> keep = retained(this);
    Touch& touch = *touches.front();
    _trackingTouch = Weak<Touch>(touches.front());
    _touchInside = true;
    setHighlighted(true);
    // If the hook returns false, touch down is still sent, but moves are then ignored and lifting
    // sends no event. The touch stays recorded so that its end still clears the highlight.
    _tracking = beginTrackingWithTouch(touch, &event);
    sendActionsForControlEvents(ControlEvent::touchDown | (touch.tapCount() > 1 ? ControlEvent::touchDownRepeat : 0), &event);
}

void Control::touchesMoved(const TouchSet& touches, Event& event)
{
    const Ref<Touch> touch = _trackingTouch.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end() || !_tracking) return;
    const Ref<Control> keep = retained(this);
    const bool inside = pointInside(touch->locationInView(this), &event);
    if (highlightFollowsTouch()) setHighlighted(inside);
    std::uint64_t events;
    // The previous and current positions choose the event: leaving the control sends drag exit
    // (32) once, and further moves outside send drag outside (8).
    if (inside) events = _touchInside ? ControlEvent::touchDragInside : ControlEvent::touchDragEnter;
    else events = _touchInside ? ControlEvent::touchDragExit : ControlEvent::touchDragOutside;
    // Updated before the send, so actions that ask isTouchInside() get the current position.
    _touchInside = inside;
    sendActionsForControlEvents(events, &event);
    _tracking = continueTrackingWithTouch(*touch, &event);
}

void Control::touchesEnded(const TouchSet& touches, Event& event)
{
    const Ref<Touch> touch = _trackingTouch.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    const Ref<Control> keep = retained(this);
    const bool wasTracking = _tracking;
    _touchInside = pointInside(touch->locationInView(this), &event);
    // Runs before the fields are cleared, so the hook still finds isTracking() true; the actions
    // sent below find it false and the highlight gone.
    if (wasTracking) endTrackingWithTouch(touch.get(), &event);
    _tracking = false;
    _trackingTouch = Weak<Touch>();
    setHighlighted(false);
    if (wasTracking) sendActionsForControlEvents(_touchInside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside, &event);
}

void Control::touchesCancelled(const TouchSet& touches, Event& event)
{
    const Ref<Touch> touch = _trackingTouch.lock();
    if (!touch || std::find(touches.begin(), touches.end(), touch) == touches.end()) return;
    const Ref<Control> keep = retained(this);
    const bool wasTracking = _tracking;
    // Same order as for a normal end, but the position is not tested again and touch cancel
    // replaces both touch up events.
    if (wasTracking) cancelTrackingWithEvent(&event);
    _tracking = false;
    _trackingTouch = Weak<Touch>();
    setHighlighted(false);
    if (wasTracking) sendActionsForControlEvents(ControlEvent::touchCancel, &event);
}

}  // namespace platform
