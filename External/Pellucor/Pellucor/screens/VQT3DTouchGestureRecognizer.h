#pragma once
#include "Platform/UI/GestureRecognizer.h"

#include <functional>

/// Reads how hard a touch presses: it begins when the touch lands, changes with every change of
/// its pressure and is recognised (ended) once the pressure, out of the most the touch can
/// report, reaches `forceThreshold`; a touch that lifts before then cancels it. Past 80 % of the
/// touch's most it takes the touch from its view (a firm press is no click); it never holds it
/// back before, and reads beside every other recogniser. A pointer that reports no pressure
/// keeps it in `began` until it lifts. Main thread.
class VQT3DTouchGestureRecognizer : public platform::GestureRecognizer {
    QB_OBJECT(VQT3DTouchGestureRecognizer)
public:
    using State = platform::GestureRecognizerState;
    using Callback = std::function<void(VQT3DTouchGestureRecognizer&)>;
    /// The share of the most pressure past which the touch is taken from its view.
    static constexpr double kCancellingForce = 0.8;

    VQT3DTouchGestureRecognizer();
    /// A recogniser that calls `callback` on each of its state changes.
    explicit VQT3DTouchGestureRecognizer(Callback callback);

    /// The last pressure read from the touch.
    double force() const noexcept { return _force; }
    /// The most pressure the touch can report; 1.0 until a touch says.
    double maximumForce() const noexcept { return _maximumForce; }
    /// The share of `maximumForce` at which the press is recognised; 1.0 unless set.
    double forceThreshold() const noexcept { return _forceThreshold; }
    void setForceThreshold(double threshold) noexcept { _forceThreshold = threshold; }
    /// `force` out of `maximumForce`; 0 while the touch reports no most (or no number).
    double normalizedForce() const noexcept;
    /// Always: the recogniser reads beside every other.
    bool shouldRecognizeSimultaneously() const noexcept { return true; }

    /// The reading of one touch; the touch methods of the platform feed these.
    void touchesBegan();
    void touchesMoved(platform::TouchForce pressure);
    void touchesEnded();

protected:
    void touchesBegan(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesMoved(const platform::TouchSet& touches, platform::Event& event) override;
    void touchesEnded(const platform::TouchSet& touches, platform::Event& event) override;
    void reset() override;

private:
    /// Between the touch landing and the press recognised or broken off.
    bool isPressing() const noexcept;

    double _force = 0.0;
    double _maximumForce = 1.0;
    double _forceThreshold = 1.0;
};
