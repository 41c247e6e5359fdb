#pragma once
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Export.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/RunLoopMode.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class RunLoop;
class Timer;

/// Calls its owner once per frame of the screen, on the run loop it is added to, in the modes
/// it was added for: at the main screen's maximum frame rate (the window host reports it from
/// the desktop; until then, and where the desktop knows none, the device profile's, 60 by
/// default), or at a lower preferred rate, a whole fraction of it. The frames are paced on the
/// loop's clock, so a manual clock drives the link in tests, as `tick` does directly. A paused
/// link skips frames; an invalidated one is gone from its loop for good. The owner keeps the
/// link (the loop holds it only weakly); a link whose owner let it go stops by itself.
///
/// How a view uses it: the screen's controller makes one link, adds it to the main run loop
/// in the common modes and, in the callback, calls `willDraw` and `updateDrawing` on each GL
/// view and then `flush` on each. Made, driven and ended on the main thread.
class PLATFORM_API DisplayLink final : public Object {
    QB_OBJECT(DisplayLink)
public:
    using Callback = std::function<void(DisplayLink&)>;

    /// The screen's rate when the desktop tells none.
    static constexpr int kDefaultFramesPerSecond = 60;

    /// A link that calls `callback` at every frame once added to a run loop.
    static Ref<DisplayLink> make(Callback callback);
    ~DisplayLink() override;

    /// Starts the frames on `loop` (the main one in the program) in `mode`; a link is on one
    /// loop at a time, so adding it again moves it.
    void addToRunLoop(RunLoop& loop, RunLoopMode mode = RunLoopMode::common);
    /// Stops for good: no frame comes after this, and adding it again does nothing.
    void invalidate();
    bool isValid() const noexcept { return _valid; }

    /// A paused link keeps its place on the loop but calls nothing.
    bool isPaused() const noexcept { return _paused; }
    void setPaused(bool paused);

    /// The frame rate asked for; 0 (the default) asks for the screen's maximum rate.
    int preferredFramesPerSecond() const noexcept { return _preferredFramesPerSecond; }
    /// Negative rates count as 0.
    void setPreferredFramesPerSecond(int framesPerSecond);
    /// The rate the frames come at: the screen's maximum rate divided by the whole number
    /// nearest to its ratio to the preferred rate (at least 1).
    double framesPerSecond() const;
    /// The screen's maximum frame rate as the link reads it now.
    static int maximumFramesPerSecond();

    /// Seconds on the loop's clock (since the clock's epoch) of the frame being called.
    double timestamp() const noexcept { return _timestamp; }
    /// When the next frame is due, in the same seconds.
    double targetTimestamp() const noexcept { return _timestamp + duration(); }
    /// Seconds between two frames at the current rate.
    double duration() const { return 1.0 / framesPerSecond(); }
    /// Frames called so far.
    std::uint64_t frameCount() const noexcept { return _frameCount; }

    /// Calls one frame now, stamped `now` (as a screen refresh would): what tests and
    /// off-screen renderers drive the link with. Nothing when paused or invalidated.
    void tick(MonotonicTime now);

private:
    template <class T, class... Arguments>
    friend Ref<T> make(Arguments&&... arguments);
    explicit DisplayLink(Callback callback);
    /// Puts the frame timer on the loop at the current rate, or takes it off.
    void reschedule();

    Callback _callback;
    RunLoop* _loop = nullptr;
    RunLoopMode _mode = RunLoopMode::common;
    std::shared_ptr<Timer> _timer;
    int _preferredFramesPerSecond = 0;
    double _timestamp = 0.0;
    std::uint64_t _frameCount = 0;
    bool _paused = false;
    bool _valid = true;
};

}  // namespace platform
