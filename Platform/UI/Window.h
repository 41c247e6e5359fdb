#pragma once
#include "Platform/Foundation/Export.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/RenderStatistics.h"
#include "Platform/UI/Touch.h"
#include "Platform/UI/View.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class Image;
struct KeyEvent;

namespace detail {
struct WindowAccess;
}

/// The root of a view tree and what it needs to be used: it hands touches to the views they
/// land on (with tap counts within the double-click interval) and keys to its first
/// responder, runs the layout pass, and draws the tree into its own frame buffer at its
/// scale, only where something changed. A window host shows it on screen; without one (in
/// tests) touches and keys are injected and frames drawn on demand. Main thread.
class PLATFORM_API Window : public View {
    QB_OBJECT(Window)
public:
    /// How far a second tap may land from the first, in points.
    static constexpr double kTapSlop = 20.0;

    Window();
    explicit Window(Rect frame);
    ~Window() override;

    /// The window most recently made key (the one that has the focus), or null.
    static Ref<Window> keyWindow();
    void makeKey();
    bool isKeyWindow() const;

    /// Pixels per point of the frame buffer; 1 until set. A new scale redraws everything.
    double scale() const noexcept { return _scale; }
    void setScale(double scale);

    // MARK: input

    /// A finger (`touchId`: 0 for the mouse, a touch point's number otherwise) lands, moves,
    /// lifts or is taken away at `location` in the window's points, at `timestamp` seconds on
    /// the main loop's clock (now when negative), pressed with `force` (none for a pointer).
    void injectTouch(int touchId, TouchPhase phase, Point location, double timestamp = -1.0, TouchForce force = {});
    /// The touch id of the second finger a held modifier key stands for.
    static constexpr int kModifierTouchId = 1000;
    /// The mouse wheel turned by `steps` notches over `location`: offered to the view there and
    /// on along its superviews until one takes it; true when one did.
    bool injectWheel(Point location, double steps);
    /// Takes away every finger that is down (the window lost its input).
    void cancelAllTouches(double timestamp = -1.0);
    /// Hands a key to the first responder and along its chain; true when one took it.
    bool injectKey(const KeyEvent& key);
    /// Seconds between two taps that count as a double tap: the desktop's double-click interval.
    static double tapInterval();

    Ref<Responder> firstResponder() const { return _firstResponder.lock(); }
    /// Makes `responder` the first responder (null: none), asking the current one to resign.
    bool makeFirstResponder(Responder* responder);

    // MARK: frames

    /// Called (once per change, possibly often) when a frame should be drawn: the host asks
    /// its platform window for an update.
    void setFrameRequester(std::function<void()> requester) { _frameRequester = std::move(requester); }
    /// Something in the tree wants a frame.
    void requestFrame();
    /// Whether something waits to be drawn or laid out.
    bool needsFrame() const noexcept { return _needsFrame; }
    /// Runs the layout pass and draws what changed into the frame buffer; gives the device
    /// pixel rectangles drawn (none on an idle frame).
    std::vector<Rect> drawFrame();
    /// Takes everything as changed: the next frame draws the whole window.
    void setNeedsFullRedraw();
    /// The frame buffer as it is, at the window's scale.
    Ref<Image> snapshot() const;
    const RenderStatistics& statistics() const noexcept { return _statistics; }

    Ref<Window> responderWindow() const override { return dynamicRefCast<Window>(retained(const_cast<Window*>(this))); }

private:
    friend struct detail::WindowAccess;
    class Host;
    struct Impl;
    struct Finger {
        Ref<Touch> touch;
        Point start;
    };

    void deliver(TouchPhase phase, const Ref<Touch>& touch, double timestamp);
    int tapCountFor(Point location, double timestamp) const;

    std::unique_ptr<Host> _host;
    std::unique_ptr<Impl> _impl;
    double _scale = 1.0;
    bool _needsFrame = true;
    bool _fullRedraw = true;
    std::function<void()> _frameRequester;
    Weak<Responder> _firstResponder;
    std::map<int, Finger> _fingers;
    double _lastTapTime = -1e9;
    Point _lastTapLocation;
    int _lastTapCount = 0;
    RenderStatistics _statistics;
};

}  // namespace platform
