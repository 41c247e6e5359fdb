#pragma once
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <functional>

/// Turns a press slid sideways into a time of the shared preview player: from where the touch
/// went down to 30 points before the right edge of the watched view spans the whole duration,
/// in whole seconds; steps of 5 points or less give no new time. Each state change calls the
/// action; a call with `action()` 1 carries a new `scrubTime()`. It blocks no other touch
/// handling (it only watches). Main thread.
class VQTScrubbingGestureRecognizer : public platform::Object {
    QB_OBJECT(VQTScrubbingGestureRecognizer)
public:
    enum class State : std::uint8_t { possible, began, changed, ended };
    using Action = std::function<void(VQTScrubbingGestureRecognizer&)>;
    /// How far from the right edge the track ends, and the step that gives a new time, in points.
    static constexpr double kEdgeMargin = 30.0;
    static constexpr double kDeadZone = 5.0;

    VQTScrubbingGestureRecognizer() = default;
    explicit VQTScrubbingGestureRecognizer(Action action) : _action(std::move(action)) {}

    State state() const noexcept { return _state; }
    /// 1 when the last movement gave a new `scrubTime`, else 0.
    std::int64_t action() const noexcept { return _actionCode; }
    /// Seconds; 0 after creation.
    double scrubTime() const noexcept { return _scrubTime; }
    double scrubDistance() const noexcept { return _scrubDistance; }
    platform::Point lastLocation() const noexcept { return _lastLocation; }
    platform::Point startLocation() const noexcept { return _startLocation; }
    /// Always: the recogniser watches beside every other.
    bool shouldRecognizeSimultaneously() const noexcept { return true; }

    /// The touch went down at `location` in a view whose bounds end at `rightEdge` (points).
    void touchesBegan(platform::Point location, double rightEdge);
    void touchesMoved(platform::Point location, double rightEdge);
    void touchesEnded();

private:
    void setState(State state);

    Action _action;
    State _state = State::possible;
    std::int64_t _actionCode = 0;
    double _scrubTime = 0.0;
    double _scrubDistance = 0.0;
    platform::Point _lastLocation;
    platform::Point _startLocation;
};
