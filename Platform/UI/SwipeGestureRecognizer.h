#pragma once
#include "Platform/UI/GestureRecognizer.h"

#include <cstdint>

namespace platform {

/// The ways a swipe can go.
enum class SwipeDirection : std::uint8_t { right, left, up, down };

/// A quick stroke of one finger in one direction: recognised (a discrete gesture, straight to
/// `ended`) once the finger has gone `kMinimumDistance` points its way within `kMaximumDuration`
/// seconds, while it strays from that way by at most half the distance gone; a stroke the
/// other way, too far astray or too slow fails. Main thread.
class PLATFORM_API SwipeGestureRecognizer : public GestureRecognizer {
    QB_OBJECT(SwipeGestureRecognizer)
public:
    static constexpr double kMinimumDistance = 30.0;
    static constexpr double kMaximumDuration = 0.5;

    explicit SwipeGestureRecognizer(SwipeDirection direction = SwipeDirection::right) : _direction(direction) {}

    SwipeDirection direction() const noexcept { return _direction; }
    void setDirection(SwipeDirection direction) { _direction = direction; }

protected:
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;

private:
    SwipeDirection _direction;
    /// Where and when the finger landed, in the window.
    Point _start;
    double _startTime = 0.0;
};

}  // namespace platform
