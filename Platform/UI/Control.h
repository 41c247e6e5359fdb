#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

/// Control state bits; a combined state is their sum (5 = selected and highlighted).
namespace ControlState {
inline constexpr std::uint64_t normal = 0;
inline constexpr std::uint64_t highlighted = 1;
inline constexpr std::uint64_t disabled = 2;
inline constexpr std::uint64_t selected = 4;
}  // namespace ControlState

/// Control event bits that targets are added for.
namespace ControlEvent {
inline constexpr std::uint64_t touchDown = 1;
inline constexpr std::uint64_t touchDownRepeat = 2;
inline constexpr std::uint64_t touchDragInside = 4;
inline constexpr std::uint64_t touchDragOutside = 8;
inline constexpr std::uint64_t touchDragEnter = 16;
inline constexpr std::uint64_t touchDragExit = 32;
inline constexpr std::uint64_t touchUpInside = 64;
inline constexpr std::uint64_t touchUpOutside = 128;
inline constexpr std::uint64_t touchCancel = 256;
inline constexpr std::uint64_t valueChanged = 4096;
inline constexpr std::uint64_t allEvents = 0xFFFFFFFF;
}  // namespace ControlEvent

/// A view that the user works: enabled, selected and highlighted state bits; targets that
/// are called for control events; and tracking of the touch that landed on it (begin,
/// continue, end, cancel), which subclasses refine. A press highlights it while the finger is
/// inside; lifting inside sends touch up inside, outside touch up outside. Main thread.
class PLATFORM_API Control : public View {
    QB_OBJECT(Control)
public:
    static inline const Key kEnabled{"enabled"};
    static inline const Key kSelected{"selected"};
    static inline const Key kHighlighted{"highlighted"};
    static inline const Key kState{"state"};

    /// What a target runs: the target, the control that sent it and the event (null when sent
    /// by code).
    using Action = std::function<void(Object& target, Control& sender, Event* event)>;

    Control() = default;
    explicit Control(Rect frame) : View(frame) {}

    bool isEnabled() const noexcept { return _enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const noexcept { return _selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const noexcept { return _highlighted; }
    virtual void setHighlighted(bool highlighted);
    /// The state bits now.
    std::uint64_t state() const noexcept;

    /// Calls `action` with `target` for `events` while the target lives (held weakly).
    void addTarget(Object& target, Action action, std::uint64_t events);
    template <class T>
    void addTarget(T& target, void (T::*method)(Control&), std::uint64_t events)
    {
        addTarget(target, [method](Object& object, Control& sender, Event*) { (static_cast<T&>(object).*method)(sender); }, events);
    }
    /// Removes `target`'s actions for `events` (every target's when null).
    void removeTarget(const Object* target, std::uint64_t events = ControlEvent::allEvents);
    /// The number of live targets for any of `events`.
    std::size_t targetCount(std::uint64_t events = ControlEvent::allEvents) const;
    /// Calls the targets of `events`, in the order they were added.
    virtual void sendActionsForControlEvents(std::uint64_t events, Event* event = nullptr);

    /// Tracking of the touch that landed on the control; false ends tracking of that touch.
    virtual bool beginTrackingWithTouch(Touch& touch, Event* event) { return true; }
    virtual bool continueTrackingWithTouch(Touch& touch, Event* event) { return true; }
    virtual void endTrackingWithTouch(Touch* touch, Event* event) {}
    virtual void cancelTrackingWithEvent(Event* event) {}
    bool isTracking() const noexcept { return _tracking; }
    bool isTouchInside() const noexcept { return _touchInside; }

    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

protected:
    /// Called after any state bit changed, for the subclass to update its looks.
    virtual void stateDidChange() {}
    /// Whether the highlight follows the finger in and out while it is down; sliders keep
    /// the highlight their tracking gave them.
    virtual bool highlightFollowsTouch() const { return true; }

private:
    struct Target {
        Weak<Object> target;
        bool hasTarget = false;
        Action action;
        std::uint64_t events = 0;
    };

    std::vector<Target> _targets;
    Weak<Touch> _trackingTouch;
    bool _enabled = true;
    bool _selected = false;
    bool _highlighted = false;
    bool _tracking = false;
    bool _touchInside = false;
};

}  // namespace platform
