#pragma once
#include "Platform/UI/GestureRecognizer.h"

namespace platform {

/// A drag of one or more fingers: begins once the fingers' centre has moved `kHysteresis`
/// points from where they landed, changes with every move after that and ends when the last
/// finger lifts. Reports how far the centre moved (`translationInView`) and how fast
/// (`velocityInView`, points a second, from the last two moves). Main thread.
class PLATFORM_API PanGestureRecognizer : public GestureRecognizer {
    QB_OBJECT(PanGestureRecognizer)
public:
    static constexpr double kHysteresis = 10.0;

    PanGestureRecognizer() = default;

    std::size_t minimumNumberOfTouches() const noexcept { return _minimumTouches; }
    void setMinimumNumberOfTouches(std::size_t touches) { _minimumTouches = touches; }

    /// The movement of the fingers' centre since the gesture began (or the last
    /// `setTranslation`), in `view`'s coordinates (the window's when null).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const TouchSet& touches, Event& event) override;
    void touchesMoved(const TouchSet& touches, Event& event) override;
    void touchesEnded(const TouchSet& touches, Event& event) override;
    void touchesCancelled(const TouchSet& touches, Event& event) override;
    void reset() override;

private:
    /// The centre of the fingers in the window, and when.
    Point centre() const { return locationInView(nullptr); }
    void restart();

    std::size_t _minimumTouches = 1;
    /// Window coordinates: where the translation counts from, and the last two centres.
    Point _origin;
    Point _last, _beforeLast;
    double _lastTime = 0.0, _beforeLastTime = 0.0;
};

}  // namespace platform
