#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Weak.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <vector>

namespace platform {

class View;
class Window;

/// Where a touch is in its life.
enum class TouchPhase : std::uint8_t { began, moved, stationary, ended, cancelled };

/// How hard a finger presses: `force` out of the most its screen can tell (`maximum`). A pointer
/// or a screen that tells nothing reports 0 of 0.
struct TouchForce {
    double force = 0.0;
    double maximum = 0.0;
    friend bool operator==(const TouchForce&, const TouchForce&) = default;
};

/// One finger on the screen (a touch-screen point or the left mouse button), from landing to
/// lifting: the view it landed on, where it is and was, how many taps in a row it makes, and
/// when it last changed. Made and updated by its window; main thread.
class PLATFORM_API Touch final : public Object {
    QB_OBJECT(Touch)
public:
    Touch() = default;

    TouchPhase phase() const noexcept { return _phase; }
    /// Seconds on the main loop's clock of the last change.
    double timestamp() const noexcept { return _timestamp; }
    /// 1 for a single tap, 2 for the second of a double tap, and so on.
    int tapCount() const noexcept { return _tapCount; }
    /// The view the touch landed on; it keeps receiving the touch wherever the finger goes.
    Ref<View> view() const;
    Ref<Window> window() const;
    /// The position in `view`'s coordinates (the window's when null).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    /// The pressure at the last change; 1.0 is an average press on a screen that tells it.
    double force() const noexcept { return _force.force; }
    /// The most pressure the touch's screen can report; 0 when it reports none.
    double maximumPossibleForce() const noexcept { return _force.maximum; }

    /// The window's bookkeeping.
    void update(TouchPhase phase, Point locationInWindow, double timestamp, TouchForce force = {});
    void begin(const Ref<Window>& window, const Ref<View>& view, Point locationInWindow, double timestamp, int tapCount,
               TouchForce force = {});
    Point locationInWindow() const noexcept { return _location; }

private:
    TouchPhase _phase = TouchPhase::began;
    double _timestamp = 0.0;
    int _tapCount = 1;
    Weak<View> _view;
    Weak<Window> _window;
    Point _location;
    Point _previousLocation;
    TouchForce _force;
};

using TouchSet = std::vector<Ref<Touch>>;

/// The touches of one moment of input: all fingers down, and when. Main thread.
class PLATFORM_API Event final : public Object {
    QB_OBJECT(Event)
public:
    Event() = default;
    Event(double timestamp, TouchSet allTouches) : _timestamp(timestamp), _allTouches(std::move(allTouches)) {}

    double timestamp() const noexcept { return _timestamp; }
    const TouchSet& allTouches() const noexcept { return _allTouches; }
    /// The touches that landed on `view`.
    TouchSet touchesForView(const View& view) const;

private:
    double _timestamp = 0.0;
    TouchSet _allTouches;
};

}  // namespace platform
