#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/Foundation/WeakInterface.h"
#include "Platform/UI/Touch.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

class GestureRecognizer;
class View;

/// Where a recogniser is in its reading of the fingers: undecided (`possible`), a continuous
/// gesture under way (`began`, `changed`) or over (`ended`, also a discrete gesture seen),
/// broken off (`cancelled`) or not this gesture at all (`failed`).
enum class GestureRecognizerState : std::uint8_t { possible, began, changed, ended, cancelled, failed };

/// What the owner of a recogniser may decide about it; each answers yes unless overridden.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    /// Asked when the recogniser is about to leave `possible` for `began` (or `ended`); no
    /// makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    /// Asked for each finger that lands on the recogniser's view or one inside it; no keeps
    /// that finger away from the recogniser.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
};

/// Reads a gesture from the raw touches of the fingers that land on its view or on a view
/// inside it: the window hands it each finger before the view the finger landed on, and once
/// it has recognised its gesture (`began`, `changed`, `ended`) the view is told its fingers
/// were cancelled and hears no more of them (unless `cancelsTouchesInView` is off). Its targets
/// are called on every state change but to `failed`; after the last of its fingers lifts it is
/// reset to `possible`. Subclasses read the touches and set the state. Main thread.
class PLATFORM_API GestureRecognizer : public Object {
    QB_OBJECT(GestureRecognizer)
public:
    using Action = std::function<void(Object& target, GestureRecognizer& sender)>;

    GestureRecognizer() = default;
    ~GestureRecognizer() override;

    /// Puts the recogniser on `view` (after the ones already there) and off any earlier view.
    static void addToView(const Ref<GestureRecognizer>& recognizer, View& view);
    void removeFromView();
    /// The recognisers on `view`, in the order they were added.
    static std::vector<Ref<GestureRecognizer>> recognizersOfView(const View& view);
    Ref<View> view() const;

    void addTarget(Object& target, Action action);
    template <class T>
    void addTarget(T& target, void (T::*method)(GestureRecognizer&))
    {
        addTarget(target, [method](Object& object, GestureRecognizer& sender) { (static_cast<T&>(object).*method)(sender); });
    }
    void setDelegate(WeakInterface<GestureRecognizerDelegate> delegate) { _delegate = std::move(delegate); }
    GestureRecognizerDelegate* delegate() const { return _delegate.lock().get(); }

    GestureRecognizerState state() const noexcept { return _state; }
    bool isEnabled() const noexcept { return _enabled; }
    /// Turning it off while a gesture is under way cancels the gesture.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const noexcept { return _cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { _cancelsTouchesInView = cancels; }

    /// The fingers it follows now.
    const TouchSet& touches() const noexcept { return _touches; }
    std::size_t numberOfTouches() const noexcept { return _touches.size(); }
    /// The centre of its fingers in `view`'s coordinates (the window's when null).
    Point locationInView(const View* view) const;
    /// Whether it has its gesture, so the view under the fingers no longer gets them.
    bool claimsTouches() const noexcept;

    /// The window's hand-over of one finger's change (the finger is among `touches`): keeps
    /// the finger list, calls the matching touches method and resets after the last finger.
    /// True when, at this change, it has its gesture and takes the fingers from their view.
    bool receiveTouches(TouchPhase phase, const TouchSet& touches, Event& event);

protected:
    virtual void touchesBegan(const TouchSet& touches, Event& event);
    virtual void touchesMoved(const TouchSet& touches, Event& event);
    virtual void touchesEnded(const TouchSet& touches, Event& event);
    virtual void touchesCancelled(const TouchSet& touches, Event& event);
    /// Back to `possible` after a gesture; subclasses forget what they read.
    virtual void reset() {}
    /// Moves to `state`, asking the delegate before a gesture begins, and calls the targets.
    void setState(GestureRecognizerState state);

private:
    struct Target {
        Weak<Object> object;
        Action action;
    };
    bool isReading() const noexcept;

    Weak<View> _view;
    WeakInterface<GestureRecognizerDelegate> _delegate;
    std::vector<Target> _targets;
    TouchSet _touches;
    GestureRecognizerState _state = GestureRecognizerState::possible;
    bool _enabled = true;
    bool _cancelsTouchesInView = true;
};

}  // namespace platform
