/*
 * Turns injected touches, wheel steps and keys into calls on the view tree, and paints the tree's
 * changes into a frame buffer. A touch is hit-tested when it lands; its route of recognisers and
 * view is then kept until it lifts, and later phases follow that route without a new hit test.
 * Layer changes come back through the host object, which asks for a frame and notes uncovered
 * areas; drawFrame lays out, gathers both kinds of change, merges them into few rectangles and
 * paints each. Handlers may call back into the window while a touch is delivered, so the input
 * code copies what it needs and looks entries up again afterwards.
 */
#include "Platform/UI/Window.h"

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/GestureRecognizer.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/KeyEvent.h"
#include "Platform/UI/ScrollWheelHandler.h"
#include "Platform/UI/detail/LayerRenderer.h"
#include "Platform/UI/detail/QtBridge.h"
#include "Platform/UI/detail/RepaintAreas.h"
#include "Platform/UI/detail/WindowAccess.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <chrono>
#include <cmath>

namespace platform {

namespace {

// One weak reference for the whole process: being key does not keep a window alive.
Weak<Window>& keyWindowReference()
{
    static Weak<Window> window;
    return window;
}

/// The area in square points a frame may paint beyond what changed to paint one rectangle for
/// two: about what painting one more rectangle costs.
constexpr double kRepaintSlack = 2048.0;

double nowInSeconds()
{
    return std::chrono::duration<double>(RunLoop::main().now().time_since_epoch()).count();
}

}  // namespace

// The layer tree's way back to its window. It refers to the window plainly, as the window owns it
// and detaches it in its destructor.
class Window::Host final : public LayerHost {
public:
    explicit Host(Window& window) : _window(window) {}
    void layerTreeDidChange() override { _window.requestFrame(); }
    void layerTreeDidUncover(const Rect& rect) override;

private:
    Window& _window;
};

/// Where one finger's changes go: the recognisers of its view and the views around it, fixed
/// when it lands, then the view, until a recogniser takes the finger from it.
struct FingerRoute {
    std::vector<Ref<GestureRecognizer>> recognizers;
    bool viewHasIt = false;
};

struct Window::Impl {
    // Holds device pixels, not points; null until a frame is drawn with a size above zero.
    QImage frameBuffer;
    // Areas in points reported since the last frame; drawFrame empties the list.
    std::vector<Rect> uncovered;
    // Keyed by the touch's address, which stays valid because the finger's entry holds the touch
    // until after the route is gone.
    std::map<const Touch*, FingerRoute> routes;
};

void Window::Host::layerTreeDidUncover(const Rect& rect)
{
    // An empty rectangle adds nothing to paint but still asks for a frame.
    if (!rect.isEmpty()) _window._impl->uncovered.push_back(rect);
    _window.requestFrame();
}

const ClassInfo& Window::staticClassInfo()
{
    static const auto info = ClassInfo::describe<Window>("Window", View::staticClassInfo());
    return info;
}

QB_REGISTER_CLASS(Window);

Window::Window() : Window(Rect{}) {}

Window::Window(Rect frame) : View(frame), _host(std::make_unique<Host>(*this)), _impl(std::make_unique<Impl>())
{
    layer()->setHost(_host.get());
}

Window::~Window()
{
    // The layer belongs to the base class and outlives the host, which goes with this class's
    // members; without this line it would keep a pointer to a destroyed host.
    layer()->setHost(nullptr);
}

Ref<Window> Window::keyWindow()
{
    return keyWindowReference().lock();
}

void Window::makeKey()
{
    keyWindowReference() = Weak<Window>(this);
}

bool Window::isKeyWindow() const
{
    // The address alone is not enough: a new window can be created where a destroyed one lay.
    return keyWindowReference().address() == this && !keyWindowReference().expired();
}

void Window::setScale(double scale)
{
    // NaN, infinite, zero and negative scales all become 1.
    scale = std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
    // The desktop host sets the scale on every expose and resize; without this return each call
    // would force a full redraw.
    if (scale == _scale) return;
    _scale = scale;
    setNeedsFullRedraw();
}

// MARK: input

double Window::tapInterval()
{
    // Style hints need a QGuiApplication, so a process without one uses the fixed 0.4 seconds. Qt
    // gives milliseconds: 500 becomes 0.5.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
        return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    return 0.4;
}

int Window::tapCountFor(Point location, double timestamp) const
{
    // Measured from when the last finger lifted to when this one lands. A tap that lifts with
    // count 1 makes the next landing count 2 when it is soon and near; a drag or a cancelled touch
    // leaves the count at 0, so the next landing starts at 1 again.
    const bool soon = timestamp - _lastTapTime <= tapInterval();
    const bool near = std::hypot(location.x - _lastTapLocation.x, location.y - _lastTapLocation.y) <= kTapSlop;
    return soon && near && _lastTapCount > 0 ? _lastTapCount + 1 : 1;
}

void Window::injectTouch(int touchId, TouchPhase phase, Point location, double timestamp, TouchForce force)
{
    if (timestamp < 0.0) timestamp = nowInSeconds();
    // Handlers called below may drop the last other reference to the window; this one keeps it
    // alive until the method returns.
    const Ref<Window> keep = retained(this);
    const auto found = _fingers.find(touchId);
    if (phase == TouchPhase::began) {
        // An id that lands twice without lifting first ends its old touch as cancelled, so views
        // and recognisers see a complete sequence. This erases the old entry, so `found` must not
        // be used after it.
        if (found != _fingers.end()) injectTouch(touchId, TouchPhase::cancelled, location, timestamp);
        const Ref<View> view = hitTest(location, nullptr);
        // A finger that hits no view is not recorded, and its later phases end at the lookup
        // below.
        if (!view) return;
        auto touch = make<Touch>();
        touch->begin(keep, view, location, timestamp, tapCountFor(location, timestamp), force);
        // Recorded before delivery, so the event lists the new finger and a handler can already
        // cancel it.
        _fingers[touchId] = {touch, location};
        deliver(phase, touch, timestamp);
        return;
    }
    if (found == _fingers.end()) return;
    // A copy, because handlers may erase the entry and leave the iterator dangling.
    const Finger finger = found->second;
    finger.touch->update(phase, location, timestamp, force);
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) {
        // A tap is judged by where the finger lifts against where it landed: 15 points away still
        // counts, 25 does not, whatever path it took between.
        const bool tapped = phase == TouchPhase::ended &&
                            std::hypot(location.x - finger.start.x, location.y - finger.start.y) <= kTapSlop;
        _lastTapTime = timestamp;
        _lastTapLocation = location;
        _lastTapCount = tapped ? finger.touch->tapCount() : 0;
    }
    deliver(phase, finger.touch, timestamp);
    // Erased by id, not through `found`, which delivery may have made invalid. It comes after
    // delivery so that the last event still lists the lifting finger.
    if (phase == TouchPhase::ended || phase == TouchPhase::cancelled) _fingers.erase(touchId);
}

bool Window::injectWheel(Point location, double steps)
{
    const Ref<Window> keep = retained(this);
    // From the hit view outwards. The location is converted anew for each handler, as each expects
    // its own coordinates, and a handler that returns false passes the wheel on.
    for (Ref<View> view = hitTest(location, nullptr); view; view = view->superview())
        if (auto* handler = dynamic_cast<ScrollWheelHandler*>(view.get()))
            if (handler->scrollWheel(view->convertPointFromView(location, nullptr), steps)) return true;
    return false;
}

void Window::cancelAllTouches(double timestamp)
{
    // The ids are gathered first because each cancellation erases from the map; the second lookup
    // skips fingers a handler has ended meanwhile.
    std::vector<int> ids;
    for (const auto& [id, finger] : _fingers) ids.push_back(id);
    for (const int id : ids) {
        const auto found = _fingers.find(id);
        if (found != _fingers.end()) injectTouch(id, TouchPhase::cancelled, found->second.touch->locationInWindow(), timestamp);
    }
}

void Window::deliver(TouchPhase phase, const Ref<Touch>& touch, double timestamp)
{
    const Ref<View> view = touch->view();
    TouchSet all;
    for (const auto& [id, finger] : _fingers) all.push_back(finger.touch);
    const auto event = make<Event>(timestamp, std::move(all));
    const TouchSet touches{touch};
    if (phase == TouchPhase::began) {
        FingerRoute route;
        route.viewHasIt = true;
        // Recognisers are gathered from the touched view outwards, so inner ones hear each phase
        // first. Disabled ones and those whose delegate refuses the touch are left out for the
        // finger's whole life, even if that changes later.
        for (Ref<View> around = view; around; around = around->superview())
            for (const auto& recognizer : GestureRecognizer::recognizersOfView(*around))
                if (recognizer->isEnabled())
                    if (auto* delegate = recognizer->delegate(); !delegate || delegate->gestureRecognizerShouldReceiveTouch(*recognizer, *touch))
                        route.recognizers.push_back(recognizer);
        _impl->routes[touch.get()] = std::move(route);
    }
    const auto found = _impl->routes.find(touch.get());
    // No route means the finger was already ended by a nested call.
    if (found == _impl->routes.end()) return;
    const bool lifting = phase == TouchPhase::ended || phase == TouchPhase::cancelled;
    // Copied: a recogniser's target may end the finger's route (by lifting it) re-entrantly.
    const FingerRoute route = found->second;
    // Removed before any handler runs, so a nested call for the same touch finds no route and
    // delivers nothing twice.
    if (lifting) _impl->routes.erase(found);
    bool claimed = false;
    // The loop has no early exit: after one recogniser claims the touch the others still receive
    // the phase.
    for (const auto& recognizer : route.recognizers)
        if (recognizer->receiveTouches(phase, touches, *event)) claimed = true;
    if (claimed) {
        // A recogniser has its gesture: the view hears its finger was cancelled, then no more.
        if (route.viewHasIt && phase != TouchPhase::began && view) view->touchesCancelled(touches, *event);
        // The flag goes into the stored route, since `route` is a copy, and the route is looked up
        // again because a recogniser may have ended it. Once it is false the view gets nothing
        // more from this finger, even in phases no recogniser claims.
        if (!lifting)
            if (const auto still = _impl->routes.find(touch.get()); still != _impl->routes.end()) still->second.viewHasIt = false;
        return;
    }
    if (!route.viewHasIt || !view) return;
    switch (phase) {
    case TouchPhase::began: view->touchesBegan(touches, *event); break;
    case TouchPhase::moved:
    case TouchPhase::stationary: view->touchesMoved(touches, *event); break;
    case TouchPhase::ended: view->touchesEnded(touches, *event); break;
    case TouchPhase::cancelled: view->touchesCancelled(touches, *event); break;
    }
}

bool Window::injectKey(const KeyEvent& key)
{
    Ref<Responder> responder = firstResponder();
    // Without a first responder the window itself gets the key.
    if (!responder) responder = retained(static_cast<Responder*>(this));
    return responder->keyPressed(key);
}

bool Window::makeFirstResponder(Responder* responder)
{
    const Ref<Responder> current = firstResponder();
    // Making the same responder first again succeeds without asking it to resign. A refusal by the
    // current one leaves everything as it was.
    if (current.get() == responder) return true;
    if (current && !current->canResignFirstResponder()) return false;
    _firstResponder = Weak<Responder>(responder);
    return true;
}

// MARK: frames

void Window::requestFrame()
{
    // The requester is called only when the flag turns from false to true, so many changes before
    // a frame make one request. The flag starts out true: before the first drawFrame, only
    // setNeedsFullRedraw gets through to the requester.
    const bool wasWaiting = _needsFrame;
    _needsFrame = true;
    if (!wasWaiting && _frameRequester) _frameRequester();
}

void Window::setNeedsFullRedraw()
{
    _fullRedraw = true;
    _needsFrame = false;   // let the request below reach the host
    requestFrame();
}

std::vector<Rect> Window::drawFrame()
{
    // Cleared before layout, so that a request made during layout or painting asks for another
    // frame and is not lost.
    _needsFrame = false;
    layoutIfNeeded();
    const Rect area = bounds();
    const int width = static_cast<int>(std::ceil(area.width * _scale)), height = static_cast<int>(std::ceil(area.height * _scale));
    QImage& buffer = _impl->frameBuffer;
    // Sizes round up, so 100.5 points at scale 1.5 give 151 pixels. A buffer of a new size holds
    // none of the old picture and forces a full redraw.
    if (buffer.width() != width || buffer.height() != height) {
        buffer = width > 0 && height > 0 ? QImage(width, height, QImage::Format_ARGB32_Premultiplied) : QImage();
        if (!buffer.isNull()) buffer.fill(Qt::black);
        _fullRedraw = true;
    }
    detail::LayerRenderer renderer(_scale, RunLoop::main().now(), _statistics);
    std::vector<Rect> changed = renderer.collectChanges(*layer(), _fullRedraw);
    // Uncovered areas no longer have a layer that would report them, so they are added here;
    // otherwise what was moved or removed would stay in the buffer.
    changed.insert(changed.end(), _impl->uncovered.begin(), _impl->uncovered.end());
    _impl->uncovered.clear();
    // On a full redraw the window's bounds stand in for the whole list.
    if (_fullRedraw) changed = {area};
    _fullRedraw = false;
    std::vector<QRect> device;
    const QRect everything(0, 0, width, height);
    for (const Rect& rect : changed) {
        if (rect.isEmpty()) continue;
        // Rounded outwards so that partly covered pixels are repainted too: x 10.5 and width 5 at
        // scale 1.5 run from 15.75 to 23.25 and become pixels 15 up to 24.
        device.push_back(QRectF(rect.x * _scale, rect.y * _scale, rect.width * _scale, rect.height * _scale)
                             .toAlignedRect()
                             .intersected(everything));
    }
    // The slack is an area, so the scale counts twice: 2048 square points are 8192 pixels at scale
    // 2.
    const std::vector<QRect> areas = detail::coalescedRepaintAreas(std::move(device), std::llround(kRepaintSlack * _scale * _scale));
    if (areas.empty() || buffer.isNull()) {
        ++_statistics.idleFrames;
        return {};
    }
    {
        // Rectangle by rectangle: under a clip of one rectangle the painter copies and blends
        // pictures on its fast paths, which a clip of many rectangles (the strips, the records
        // and the meters of one frame) would send to its general one. The pixels are the same.
        QPainter painter(&buffer);
        for (const QRect& rect : areas) {
            // Each area from the painter's first state: drawing the one before left the transform
            // and opacity of its last layer, under which this one's clip and fill would land
            // elsewhere (at a window scale other than 1 even when that layer lies at the origin).
            painter.save();
            painter.setClipRect(rect);
            // Under an opaque background or picture that fills the area nothing shows: neither
            // the black nor what lies below it is drawn.
            const Layer* cover = renderer.opaqueCover(*layer(), rect);
            // The buffer keeps the last frame, so the area is blacked first; translucent layers
            // would otherwise blend over their own earlier picture.
            if (cover == nullptr) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(rect, Qt::black);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            renderer.paint(painter, *layer(), QRegion(rect), cover);
            painter.restore();
        }
    }
    ++_statistics.framesDrawn;
    QRect bounding;
    double pixels = 0.0;
    std::vector<Rect> drawn;
    for (const QRect& rect : areas) {
        // The bounding rectangle starts null, and uniting it with the first area gives that area.
        // The bounds are stored in points, while the pixel count and the returned rectangles are
        // in device pixels.
        bounding = bounding.united(rect);
        pixels += static_cast<double>(rect.width()) * rect.height();
        drawn.push_back({static_cast<double>(rect.x()), static_cast<double>(rect.y()), static_cast<double>(rect.width()),
                         static_cast<double>(rect.height())});
    }
    _statistics.lastDirtyBounds = {bounding.x() / _scale, bounding.y() / _scale, bounding.width() / _scale,
                                   bounding.height() / _scale};
    _statistics.lastDirtyPixels = pixels;
    return drawn;
}

const QImage& detail::WindowAccess::frameBuffer(const Window& window)
{
    // The live buffer, not a copy: the next drawFrame paints into it.
    return window._impl->frameBuffer;
}

Ref<Image> Window::snapshot() const
{
    // A deep copy, so later frames leave the picture alone. Nothing is laid out or drawn here:
    // changes still waiting are missing, and before the first frame the result is an empty Image.
    QImage copy = _impl->frameBuffer.copy();
    if (copy.isNull()) return make<Image>();
    copy.setDevicePixelRatio(_scale);
    return detail::ImageAccess::make(std::move(copy));
}

}  // namespace platform
