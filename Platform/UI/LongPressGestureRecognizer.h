#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/UI/GestureRecognizer.h"

#include <chrono>
#include <memory>

namespace platform {

class Timer;

/// A press held still: begins once its fingers have stayed down `minimumPressDuration`
/// without their centre moving `allowableMovement` points from where they landed, changes
/// with every move after that and ends when the last finger lifts. Lifted, moved too far or
/// joined by a finger too many before then, it fails. The press is timed on the main run
/// loop, so the view under the fingers hears they were cancelled at their next change after
/// the gesture began. Main thread.
class PLATFORM_API LongPressGestureRecognizer : public GestureRecognizer {
    QB_OBJECT(LongPressGestureRecognizer)
public:
    static constexpr Duration kDefaultMinimumPressDuration = std::chrono::milliseconds(500);
    static constexpr double kDefaultAllowableMovement = 10.0;

    LongPressGestureRecognizer() = default;
    ~LongPressGestureRecognizer() override;

    Duration minimumPressDuration() const noexcept { return _minimumPressDuration; }
    void setMinimumPressDuration(Duration duration) { _minimumPressDuration = duration; }
    /// Points the fingers' centre may move before the press begins.
    double allowableMovement() const noexcept { return _allowableMovement; }
    void setAllowableMovement(double points) { _allowableMovement = points; }
    std::size_t numberOfTouchesRequired() const noexcept { return _touchesRequired; }
    void setNumberOfTouchesRequired(std::size_t touches) { _touchesRequired = touches; }

protected:
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;
    void reset() override;

private:
    void startTiming();
    void stopTiming();
    void fail();
    void pressHeld();

    Duration _minimumPressDuration = kDefaultMinimumPressDuration;
    double _allowableMovement = kDefaultAllowableMovement;
    std::size_t _touchesRequired = 1;
    /// Where the fingers' centre landed, in the window.
    Point _origin;
    std::shared_ptr<Timer> _timer;
};

}  // namespace platform
