#pragma once
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Point.h"

#include <cstdint>
#include <functional>

/// Turns a press slid sideways into a time of the shared preview player: from where the touch
/// went down to 30 points before the right edge of the watched view spans the whole duration,
/// in whole seconds; steps of 5 points or less give no new time. Each state change calls the
/// targets; a call with `action()` 1 carries a new `scrubTime()`. It only watches: it never
/// takes a finger from its view, and reads beside every other recogniser. Main thread.
class VQTScrubbingGestureRecognizer : public platform::GestureRecognizer {
    QB_OBJECT(VQTScrubbingGestureRecognizer)
public:
    using State = platform::GestureRecognizerState;
    using Callback = std::function<void(VQTScrubbingGestureRecognizer&)>;
    /// How far from the right edge the track ends, and the step that gives a new time, in points.
    static constexpr double kEdgeMargin = 30.0;
    static constexpr double kDeadZone = 5.0;

    VQTScrubbingGestureRecognizer();
    /// A recogniser that calls `callback` on each of its state changes.
    explicit VQTScrubbingGestureRecognizer(Callback callback);

    /// 1 when the last movement gave a new `scrubTime`, else 0.
    std::int64_t action() const noexcept { return _actionCode; }
    /// Seconds; 0 after creation.
    double scrubTime() const noexcept { return _scrubTime; }
    /// Points of sideways travel that span the whole duration.
    double scrubDistance() const noexcept { return _scrubDistance; }
    platform::Point lastLocation() const noexcept { return _lastLocation; }
    platform::Point startLocation() const noexcept { return _startLocation; }
    /// Always: the recogniser watches beside every other.
    bool shouldRecognizeSimultaneously() const noexcept { return true; }

    /// The reading of one touch at `location` in a view whose bounds end at `rightEdge`
    /// (points); the touch methods of the platform feed these from the watched view.
    void touchesBegan(platform::Point location, double rightEdge);
    void touchesMoved(platform::Point location, double rightEdge);
    void touchesEnded();

protected:
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void reset() override;

private:
    /// Where `touches` are in the watched view, and that view's right edge.
    std::pair<platform::Point, double> placeOf(const platform::TouchSet& touches) const;

    std::int64_t _actionCode = 0;
    double _scrubTime = 0.0;
    double _scrubDistance = 0.0;
    platform::Point _lastLocation;
    platform::Point _startLocation;
};
