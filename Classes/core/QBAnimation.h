#pragma once

#include "Classes/core/QBAnimationDelegate.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/WeakInterface.h"

#include <cstdint>
#include <memory>

namespace platform {
class Timer;
}

/// A timer that moves a progress from 0 to 1 over a duration, shaped by an easing curve, on
/// the run loop of the thread that starts it (in the default and the tracking modes), and
/// tells its delegate when it starts, stops and ends. A running animation keeps itself alive
/// until it stops or ends. Owned by its caller; main thread.
class QBAnimation : public platform::Object {
    QB_OBJECT(QBAnimation)
public:
    /// Easing curves.
    static constexpr std::int32_t kEaseInOut = 0;   ///< smoothstep(smoothstep(x))
    static constexpr std::int32_t kEaseIn = 1;      ///< 1 − (1 − x)³
    static constexpr std::int32_t kEaseOut = 2;     ///< x³
    static constexpr std::int32_t kLinear = 3;      ///< x; also any other value

    static inline const platform::Key kCurrentProgress{"currentProgress"};
    static inline const platform::Key kDuration{"duration"};
    static inline const platform::Key kFrameRate{"frameRate"};
    static inline const platform::Key kAnimationCurve{"animationCurve"};

    /// An idle animation of `duration` seconds with the linear curve, at 60 steps a second.
    explicit QBAnimation(double duration = 1.0);
    ~QBAnimation() override;

    /// Starts stepping, one interval from now; nothing when running or when the delegate
    /// refuses.
    void startAnimation();
    /// Stops early: tells the delegate animationDidStop; nothing when idle.
    virtual void stopAnimation();
    /// Whether the animation runs.
    bool isAnimating() const noexcept;

    /// The last progress, 0 to 1 after the curve.
    float currentProgress() const noexcept { return _currentProgress; }
    /// Stores the progress; subclasses act on each step here.
    virtual void setCurrentProgress(float progress);
    /// The delegate's value for the current progress, or the progress itself.
    float currentValue();

    /// Seconds.
    double duration() const noexcept { return _duration; }
    void setDuration(double seconds);
    /// Steps per second.
    float frameRate() const noexcept { return _framesPerSecond; }
    void setFrameRate(float framesPerSecond);
    std::int32_t animationCurve() const noexcept { return _animationCurve; }
    void setAnimationCurve(std::int32_t curve);

    /// The delegate pinned for the caller's scope, or null once it is gone. Not retained.
    platform::WeakInterface<QBAnimationDelegate>::Pinned delegate() const { return _delegate.lock(); }
    /// Sets a counted delegate (or none), held weakly.
    void setDelegate(platform::WeakInterface<QBAnimationDelegate> delegate) { _delegate = std::move(delegate); }

    static double smoothstep(double x) noexcept;
    static double easyInOutForX(double x) noexcept;
    static double easyInForX(double x) noexcept;
    static double easyOutForX(double x) noexcept;
    /// `x` through `curve`; linear for an unknown curve.
    static double applyCurve(std::int32_t curve, double x) noexcept;

private:
    void onTimer();
    void cleanupAnimation();

    double _duration;
    float _currentProgress = 0.0f;
    float _framesPerSecond = 60.0f;
    platform::WeakInterface<QBAnimationDelegate> _delegate;
    std::shared_ptr<platform::Timer> _timer;
    platform::MonotonicTime _startTime{};
    std::int32_t _animationCurve = kLinear;
};
